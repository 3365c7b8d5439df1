#include "app/nimbra.h"

#include "app/activitywindows.h"
#include "app/commandline.h"
#include "app/frmmenu.h"
#include "app/platform.h"
#include "app/singleinstance.h"
#include "ui/messages.h"

#include <QApplication>

namespace nimbra::app {

int run(QApplication& application, QMargins expectedFrame)
{
    QApplication::setApplicationName(QStringLiteral("Nimbra"));
    QApplication::setApplicationVersion(QLatin1String(kVersion));
    QApplication::setOrganizationName(QStringLiteral("Nimbra"));
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.nimbra.Nimbra"));

    SingleInstance instance;
    if (!instance.acquire()) {
        ui::showMessage(nullptr, QStringLiteral("Programma già in esecuzione!"), ui::MsgIcon::Exclamation);
        return 0;
    }

    ActivityWindows activities(programActivities(), expectedFrame);
    FrmMenu menu(activities);
    prepareMenuWindow(&menu);
    menu.load(expectedFrame);
    const int code = application.exec();
    activities.closeAll();
    return code;
}

} // namespace nimbra::app
