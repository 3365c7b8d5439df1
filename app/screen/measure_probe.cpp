// The start screen wherever Qt itself can be asked before the program's application object
// exists (X11, and any other desktop but Windows).
#include "app/messagehandler.h"
#include "app/screen/frame.h"
#include "app/screen/startscreen.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QScreen>
#include <QStringList>
#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace nimbra::app {

namespace {

// What Qt says while it is only being asked about the screen: the program's own application
// object says it again a moment later, so it is kept back, unless Qt cannot start at all.
QStringList& heldBack()
{
    static QStringList messages;
    return messages;
}

void holdBack(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    heldBack() << qFormatLogMessage(type, context, message);
    if (type == QtFatalMsg) {
        for (const QString& m : heldBack())
            std::fprintf(stderr, "%s\n", qUtf8Printable(m));
        std::fflush(stderr);
    }
}

} // namespace

std::optional<StartScreen> measureStartScreen()
{
    // Qt decides much on its own: the platform (the first of QT_QPA_PLATFORM's list that
    // starts), the screen a new window opens on, its work area, and Qt's own factor from
    // XSETTINGS, Xft.dpi, QT_SCREEN_SCALE_FACTORS, QT_FONT_DPI and the rounding policy. A
    // first application object, gone before the program's own is made, reads all of them as
    // Qt will then use them. QT_SCALE_FACTOR stays out of it: the factor chosen replaces it.
    if (QCoreApplication::instance())
        return std::nullopt;
    // With more than one monitor Qt leaves the desktop's work area out of a screen's available
    // geometry, so a window could open under a panel; asked, it intersects them. Both this
    // application object and the program's own then see the same area.
    if (!qEnvironmentVariableIsSet("QT_RELY_ON_NET_WORKAREA_ATOM"))
        qputenv("QT_RELY_ON_NET_WORKAREA_ATOM", "1");
    const QByteArray userFactor = qgetenv("QT_SCALE_FACTOR");
    qunsetenv("QT_SCALE_FACTOR");
    std::optional<StartScreen> result;
    {
        const ScopedMessageHandler quiet(holdBack);
        int argc = 1;
        char name[] = "nimbra";
        char* argv[] = {name, nullptr};
        QGuiApplication probe(argc, argv);
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QString platform = QGuiApplication::platformName();
            const int s = std::max(1, int(std::ceil(screen->devicePixelRatio())));
            QMargins frame(8 * s, 40 * s, 8 * s, 8 * s);  // unknown: a generous one
            if (platform == QLatin1String("offscreen"))
                frame = {};
            else
                frame = windowManagerFrame(platform, frame);
            result = startScreenOf(screen, frame);
        }
    }
    heldBack().clear();
    if (!userFactor.isNull())
        qputenv("QT_SCALE_FACTOR", userFactor);
    return result;
}

} // namespace nimbra::app
