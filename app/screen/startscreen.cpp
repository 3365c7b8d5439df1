#include "app/startscreen.h"

#include "ui/form.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QList>
#include <QScreen>
#include <QStringList>
#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <cstdio>

#if defined(NIMBRA_X11_SCREEN)
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <poll.h>
#include <vector>
#elif defined(Q_OS_WIN)
#include <windows.h>
#endif

namespace nimbra::app {

double fitFactor(QSizeF room, QSizeF content, FitBounds bounds)
{
    if (content.isEmpty() || room.isEmpty())
        return bounds.lowest;
    double factor = std::min(room.width() / content.width(), room.height() / content.height());
    // Rounded down, so the factor printed is the factor used and still fits; the tolerance
    // keeps an exact fit from losing a step to the division's last bit.
    if (bounds.step > 0)
        factor = std::floor(factor / bounds.step + 1e-9) * bounds.step;
    return std::clamp(factor, bounds.lowest, bounds.highest);
}

double fittingScale(const StartScreen& screen, QSize window)
{
    if (window.isEmpty() || screen.platformScale <= 0)
        return 1;
    // One spare pixel of the screen for Qt's rounding of the scaled size, and a few of the
    // window's own: Qt places windows in whole unscaled pixels, on a work area whose unscaled
    // edges it rounds, and the frame is rounded up to whole unscaled pixels too; a window that
    // filled the work area exactly could end a pixel or two off it.
    constexpr int kSpare = 5;
    const QMargins& f = screen.frame;
    const QSizeF room(screen.workArea.width() - f.left() - f.right() - 1,
                      screen.workArea.height() - f.top() - f.bottom() - 1);
    const QSizeF content = QSizeF(window.width() + kSpare, window.height() + kSpare) * screen.platformScale;
    // Where Qt already enlarges, a window too large even for that may come down to one of
    // Qt's pixels on one of the screen's, the size at which it fits wherever it can fit;
    // rounded down, so that it lies within that size.
    const double lowest = screen.platformScale > 1 ? std::floor(100 / screen.platformScale) / 100 : 1.0;
    return fitFactor(room, content, FitBounds{lowest, 4, 0.01});
}

StartScreen startScreenOf(const QScreen* screen, QMargins frame)
{
    // Qt's logical rectangles start where the screen starts and are its pixels divided by the
    // ratio; a rectangle is turned back around that origin.
    const double ratio = screen->devicePixelRatio();
    const QPoint origin = screen->geometry().topLeft();
    const auto native = [&](QRect r) {
        const QPoint from = origin + (r.topLeft() - origin) * ratio;
        return QRect(from, QSize(int(std::floor(r.width() * ratio + 1e-6)), int(std::floor(r.height() * ratio + 1e-6))));
    };
    StartScreen result;
    result.workArea = native(ui::Form::workArea(screen));
    result.frame = frame;
    result.platformScale = ratio;
    return result;
}

#if defined(NIMBRA_X11_SCREEN)
namespace {

template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <class T>
Reply<T> reply(T* r)
{
    return Reply<T>(r, &std::free);
}

class X11 {
public:
    X11() : m_c(xcb_connect(nullptr, &m_screenNumber)) {}
    ~X11() { xcb_disconnect(m_c); }
    X11(const X11&) = delete;
    X11& operator=(const X11&) = delete;

    bool ok() const { return !xcb_connection_has_error(m_c) && screen(); }
    xcb_connection_t* c() const { return m_c; }

    xcb_screen_t* screen() const
    {
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_c));
        for (int i = 0; it.rem; ++i, xcb_screen_next(&it))
            if (i == m_screenNumber)
                return it.data;
        return nullptr;
    }

    xcb_atom_t atom(const char* name) const
    {
        auto r = reply(xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, uint16_t(qstrlen(name)), name), nullptr));
        return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    // A property of 32-bit items (CARDINAL, WINDOW, ATOM); empty when absent or of another type.
    std::vector<uint32_t> items(xcb_window_t window, xcb_atom_t property, xcb_atom_t type) const
    {
        auto r = reply(xcb_get_property_reply(m_c, xcb_get_property(m_c, 0, window, property, type, 0, 4096), nullptr));
        if (!r || r->type != type || r->format != 32)
            return {};
        std::vector<uint32_t> result(size_t(xcb_get_property_value_length(r.get())) / 4);
        if (!result.empty())
            std::memcpy(result.data(), xcb_get_property_value(r.get()), result.size() * 4);
        return result;
    }

private:
    int m_screenNumber = 0;
    xcb_connection_t* m_c;
};

// The window manager, if one runs: the EWMH check window must point at itself, or the root's
// property is a leftover of a manager that has gone.
bool managerRuns(const X11& x, xcb_window_t root)
{
    const xcb_atom_t check = x.atom("_NET_SUPPORTING_WM_CHECK");
    const std::vector<uint32_t> w = x.items(root, check, XCB_ATOM_WINDOW);
    if (w.empty())
        return false;
    const std::vector<uint32_t> self = x.items(w[0], check, XCB_ATOM_WINDOW);
    return !self.empty() && self[0] == w[0];
}

// Asks the manager what frame it will put round a normal window (_NET_REQUEST_FRAME_EXTENTS,
// answered on a window that is never mapped); nothing when it does not answer in time.
std::optional<QMargins> askFrame(const X11& x, xcb_screen_t* screen)
{
    xcb_connection_t* c = x.c();
    const xcb_atom_t extents = x.atom("_NET_FRAME_EXTENTS");
    const xcb_atom_t request = x.atom("_NET_REQUEST_FRAME_EXTENTS");
    const xcb_atom_t type = x.atom("_NET_WM_WINDOW_TYPE");
    const xcb_atom_t normal = x.atom("_NET_WM_WINDOW_TYPE_NORMAL");
    if (!extents || !request)
        return std::nullopt;

    const xcb_window_t window = xcb_generate_id(c);
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, uint16_t(kLargestWindow.width()),
                      uint16_t(kLargestWindow.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_EVENT_MASK, &events);
    if (type && normal)
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, type, XCB_ATOM_ATOM, 32, 1, &normal);

    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = request;
    xcb_send_event(c, 0, screen->root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(c);

    // A manager answers in a few milliseconds; a busy one gets half a second.
    std::optional<QMargins> frame;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (!frame) {
        bool changed = false;
        while (auto event = reply(xcb_poll_for_event(c))) {
            if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
                const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(event.get());
                changed = changed || (p->window == window && p->atom == extents);
            }
        }
        const std::vector<uint32_t> e = x.items(window, extents, XCB_ATOM_CARDINAL);
        if (e.size() == 4) {  // left, right, top, bottom
            frame = QMargins(int(e[0]), int(e[2]), int(e[1]), int(e[3]));
            break;
        }
        if (changed)
            continue;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || xcb_connection_has_error(c))
            break;
        pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
        ::poll(&fd, 1, int(left.count()));
    }
    xcb_destroy_window(c, window);
    xcb_flush(c);
    return frame;
}

// The frame the window manager will put round a normal window, in the screen's pixels: none
// without a manager; one that does not offer to tell, or does not answer in time, gets a
// generous title bar and border, grown with Qt's own scale.
QMargins x11Frame(QMargins generous)
{
    X11 x;
    if (!x.ok())
        return generous;
    xcb_screen_t* screen = x.screen();
    if (!managerRuns(x, screen->root))
        return {};  // no manager: no frames
    const std::vector<uint32_t> supported = x.items(screen->root, x.atom("_NET_SUPPORTED"), XCB_ATOM_ATOM);
    const xcb_atom_t request = x.atom("_NET_REQUEST_FRAME_EXTENTS");
    const bool answers = request && std::find(supported.begin(), supported.end(), request) != supported.end();
    const std::optional<QMargins> frame = answers ? askFrame(x, screen) : std::nullopt;
    return frame ? *frame : generous;
}

} // namespace
#endif

#if defined(Q_OS_WIN)

std::optional<StartScreen> measureStartScreen()
{
    // Before Qt starts the process is not yet DPI-aware, so Windows answers in the 96-dpi
    // pixels that are Qt's own: Qt's scaling for the screen's DPI needs no correction here.
    HMONITOR monitor = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    RECT work{};
    if (monitor && GetMonitorInfoW(monitor, &info))
        work = info.rcWork;
    else if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0))
        return std::nullopt;
    StartScreen result;
    result.workArea = QRect(work.left, work.top, work.right - work.left, work.bottom - work.top);
    // The frame of a fixed-size window with a title bar and a close box, as Qt makes ours.
    RECT outer{0, 0, 100, 100};
    if (AdjustWindowRectEx(&outer, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, FALSE, 0))
        result.frame = QMargins(-outer.left, -outer.top, outer.right - 100, outer.bottom - 100);
    else
        result.frame = QMargins(8, 32, 8, 8);
    return result;
}

#elif !defined(__EMSCRIPTEN__)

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
    const QtMessageHandler previous = qInstallMessageHandler(holdBack);
    {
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
#if defined(NIMBRA_X11_SCREEN)
            if (platform == QLatin1String("xcb"))
                frame = x11Frame(frame);
#endif
            result = startScreenOf(screen, frame);
        }
    }
    qInstallMessageHandler(previous);
    heldBack().clear();
    if (!userFactor.isNull())
        qputenv("QT_SCALE_FACTOR", userFactor);
    return result;
}

#else

std::optional<StartScreen> measureStartScreen()
{
    return std::nullopt;
}

#endif

} // namespace nimbra::app
