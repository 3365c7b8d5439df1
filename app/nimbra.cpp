/*
 * Starts the program once the application object exists: names it, stops if another instance holds
 * the lock, then builds the activities and the menu, runs the event loop and tears down.
 */
#include "app/nimbra.h"

#include "app/activitywindows.h"
#include "app/commandline.h"
#include "app/frmmenu.h"
#include "app/platform.h"
#include "app/singleinstance.h"
#include "app/speech/speech.h"
#include "ui/messages.h"

#include <QApplication>

namespace nimbra::app {

int run(QApplication& application, QMargins expectedFrame, bool readAloud)
{
    QApplication::setApplicationName(QStringLiteral("Nimbra"));
    QApplication::setApplicationVersion(QLatin1String(kVersion));
    QApplication::setOrganizationName(QStringLiteral("Nimbra"));
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.nimbra.Nimbra"));

    SingleInstance instance;
    // A second copy only warns and ends with status 0.
    if (!instance.acquire()) {
        ui::showMessage(nullptr, QStringLiteral("Programma già in esecuzione!"), ui::MsgIcon::Exclamation);
        return 0;
    }

    // The platform's voice, asked for nothing until the switch or "Ascolta" needs it.
    ui::reader().setVoice(createPlatformVoice());
    // Set before the menu is built, because its constructor checks the "Leggi ad alta voce" switch
    // from this state.
    ui::reader().setOn(readAloud);
    ActivityWindows activities(programActivities(), expectedFrame);
    FrmMenu menu(activities);
    prepareMenuWindow(&menu);
    startScreenReaderSupport();
    menu.load(expectedFrame);
    const int code = application.exec();
    // After the loop ends, every activity window closes before the voice goes.
    activities.closeAll();
    // The voice's connection closes while the application still exists.
    ui::reader().setVoice(nullptr);
    return code;
}

} // namespace nimbra::app
