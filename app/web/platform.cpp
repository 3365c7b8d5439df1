#include "app/messagehandler.h"
#include "app/platform.h"
#include "app/screen/startscreen.h"
#include "app/web/mirror.h"
#include "app/web/page.h"

#include <emscripten/val.h>

#include <QApplication>
#include <QByteArray>
#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <QtGui/private/qhighdpiscaling_p.h>

#include <algorithm>
#include <cmath>


namespace nimbra::app {

namespace {
// What must fit in the page: an activity window as the page frames a dialog, that is the
// menu's 715 x 498 client area, scaled, with a frame the page draws unscaled in CSS pixels:
// a 4-pixel border and an 18-pixel title bar.
constexpr double kClientWidth = 715;
constexpr double kClientHeight = 498;
constexpr double kFrameWidth = 2 * 4;
constexpr double kFrameHeight = 3 * 4 + 18;

// The largest scale at which an activity window still fits a viewport of width x height CSS
// pixels, as the board mode does on a desktop screen; the menu fills the whole page behind
// it. Qt multiplies it with the device pixel ratio, so text stays sharp.
double fitScale(double width, double height)
{
    return fitFactor(QSizeF(width - kFrameWidth, height - kFrameHeight), QSizeF(kClientWidth, kClientHeight),
                     FitBounds{0.25, 8.0, 0});
}

// The scale on show: the page's fit, or a QT_SCALE_FACTOR given from outside (then kept).
double g_scale = 1;
bool g_fixedScale = false;

double viewportScale()
{
    const emscripten::val window = emscripten::val::global("window");
    const double width = window["innerWidth"].as<double>();
    const double height = window["innerHeight"].as<double>();
    return width > 0 && height > 0 ? fitScale(width, height) : g_scale;
}

void quietAboutFactor(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (!message.startsWith(QLatin1String("QHighDpiScaling::setFactor")))
        ScopedMessageHandler::passOn(type, context, message);
}

// A resize or a rotation of the page: the program takes the new fit where it stands, answers
// and counts included, instead of starting again.
void refit()
{
    const double scale = viewportScale();
    if (!g_fixedScale && std::abs(scale / g_scale - 1) >= 0.001) {
        g_scale = scale;
        // Qt asks for the factor before any window exists, and says so on the console: here
        // every window is placed again right after.
        {
            const ScopedMessageHandler quiet(quietAboutFactor);
            QHighDpiScaling::setGlobalFactor(scale);
        }
        // The canvas' pixel size follows from the factor when the factor is below 1: let the
        // platform measure the page again (which calls here once more, at the same scale).
        // Full-page windows follow the page by themselves.
        emscripten::val::module_property("qtResizeAllScreens")(emscripten::val::undefined());
    }
    // The page's size changed, by the new factor or by the measuring above: each activity
    // window is centred on the page as it now is, or its bottom row could lie off the page.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        QWindow* handle = top->windowHandle();
        if (!top->isVisible() || !handle)
            continue;
        if (!top->isFullScreen()) {
            // Same size in the program's pixels, new size on the page; then centred again.
            handle->setGeometry(top->geometry());
            placeActivityWindow(top);
        }
        top->update();
    }
}

} // namespace

void preparePlatform()
{
    if (!qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR")) {
        g_fixedScale = true;
        g_scale = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble();
        return;
    }
    const QByteArray factor = QByteArray::number(viewportScale(), 'f', 4);
    qputenv("QT_SCALE_FACTOR", factor);
    g_scale = factor.toDouble();
}

namespace {

class StayBehind : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::WindowActivate)
            static_cast<QWidget*>(watched)->lower();
        return false;
    }
};

} // namespace

void prepareMenuWindow(QWidget* menu)
{
    menu->installEventFilter(new StayBehind(menu));
    // The page's size reaches the program as the screen's.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        QObject::connect(screen, &QScreen::geometryChanged, menu, [] { refit(); });
}

void startScreenReaderSupport()
{
    installPageAccessibility();
}

bool menuIconShown()
{
    return false;
}

void prepareActivityWindow(QWidget* window)
{
    window->setWindowFlag(Qt::Dialog);
}

void placeActivityWindow(QWidget* window)
{
    QScreen* screen = window->screen();
    QWindow* handle = window->windowHandle();
    if (!screen || !handle)
        return;
    const QRect area = screen->geometry();
    // The frame is drawn in page pixels, so its margins change with the scale. The widget keeps
    // the margins it last heard of, and move() would place the frame by those: after a turn
    // from a phone to a board the window's bottom row lay off the page. The platform's own
    // margins are current: the client area is placed by them.
    const QMargins margins = handle->frameMargins();
    const QSize outer = window->size().grownBy(margins);
    const QPoint frame(area.x() + (area.width() - outer.width()) / 2, area.y() + (area.height() - outer.height()) / 2);
    window->setGeometry(QRect(frame + QPoint(margins.left(), margins.top()), window->size()));
}

double pageScale()
{
    return g_scale;
}

bool readAloudAsked()
{
    const emscripten::val search = emscripten::val::global("location")["search"];
    return emscripten::val::global("URLSearchParams").new_(search).call<bool>("has", std::string("leggi"));
}

} // namespace nimbra::app
