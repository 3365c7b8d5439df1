#include "app/startscreen.h"

#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <algorithm>
#include <cmath>

#if defined(NIMBRA_X11_SCREEN)
#include <xcb/randr.h>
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
    const double across = (screen.workArea.width() - f.left() - f.right() - 1)
                          / ((window.width() + kSpare) * screen.platformScale);
    const double down = (screen.workArea.height() - f.top() - f.bottom() - 1)
                        / ((window.height() + kSpare) * screen.platformScale);
    // Whole hundredths, rounded down, so the factor printed is the factor used and still fits.
    const double factor = std::floor(std::min(across, down) * 100 + 1e-9) / 100;
    return std::clamp(factor, 1.0, 4.0);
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

    QByteArray text(xcb_window_t window, xcb_atom_t property) const
    {
        auto r = reply(xcb_get_property_reply(m_c, xcb_get_property(m_c, 0, window, property, XCB_ATOM_STRING, 0, 65536),
                                              nullptr));
        if (!r || r->format != 8)
            return {};
        return QByteArray(static_cast<const char*>(xcb_get_property_value(r.get())),
                          xcb_get_property_value_length(r.get()));
    }

private:
    int m_screenNumber = 0;
    xcb_connection_t* m_c;
};

// The monitor Qt will put the first window on: the one holding the desktop's origin, where
// a new window starts before it is centred; else the primary one; else the whole root.
QRect startMonitor(const X11& x, xcb_window_t root, QRect whole)
{
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(x.c(), &xcb_randr_id);
    if (!ext || !ext->present)
        return whole;
    auto version = reply(xcb_randr_query_version_reply(x.c(), xcb_randr_query_version(x.c(), 1, 5), nullptr));
    if (!version || (version->major_version == 1 && version->minor_version < 5))
        return whole;
    auto monitors = reply(xcb_randr_get_monitors_reply(x.c(), xcb_randr_get_monitors(x.c(), root, 1), nullptr));
    if (!monitors)
        return whole;
    QRect atOrigin, primary;
    for (auto it = xcb_randr_get_monitors_monitors_iterator(monitors.get()); it.rem; xcb_randr_monitor_info_next(&it)) {
        const QRect r(it.data->x, it.data->y, it.data->width, it.data->height);
        if (r.isEmpty())
            continue;
        if (atOrigin.isNull() && r.contains(0, 0))
            atOrigin = r;
        if (primary.isNull() && it.data->primary)
            primary = r;
    }
    return !atOrigin.isNull() ? atOrigin : !primary.isNull() ? primary : whole;
}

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

// Qt enlarges by itself by the resource Xft.dpi over 96 (desktops set it for HiDPI screens).
double xftScale(const X11& x, xcb_window_t root)
{
    if (qEnvironmentVariableIsSet("QT_ENABLE_HIGHDPI_SCALING") && qEnvironmentVariableIntValue("QT_ENABLE_HIGHDPI_SCALING") == 0)
        return 1;
    const QByteArray resources = x.text(root, XCB_ATOM_RESOURCE_MANAGER);
    for (const QByteArray& line : resources.split('\n')) {
        if (!line.startsWith("Xft.dpi:"))
            continue;
        bool ok = false;
        const int dpi = line.mid(8).trimmed().toInt(&ok);
        if (ok && dpi > 0)
            return dpi / 96.0;
    }
    return 1;
}

} // namespace

std::optional<StartScreen> measureStartScreen()
{
    // Only when Qt will draw through X11 too; the offscreen platform, say, has a screen of its own.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith("xcb"))
        return std::nullopt;
    X11 x;
    if (!x.ok())
        return std::nullopt;
    xcb_screen_t* screen = x.screen();
    const xcb_window_t root = screen->root;

    StartScreen result;
    result.platformScale = xftScale(x, root);
    const QRect monitor = startMonitor(x, root, QRect(0, 0, screen->width_in_pixels, screen->height_in_pixels));
    result.workArea = monitor;
    if (!managerRuns(x, root))
        return result;  // no manager: no panels to keep clear of, no frames

    // _NET_WORKAREA spans the whole desktop, one rectangle per virtual desktop.
    const std::vector<uint32_t> areas = x.items(root, x.atom("_NET_WORKAREA"), XCB_ATOM_CARDINAL);
    const std::vector<uint32_t> current = x.items(root, x.atom("_NET_CURRENT_DESKTOP"), XCB_ATOM_CARDINAL);
    size_t desktop = current.empty() ? 0 : current[0];
    if ((desktop + 1) * 4 > areas.size())
        desktop = 0;
    if (areas.size() >= 4) {
        const QRect work = monitor.intersected(
            QRect(int(areas[desktop * 4]), int(areas[desktop * 4 + 1]), int(areas[desktop * 4 + 2]), int(areas[desktop * 4 + 3])));
        if (!work.isEmpty())
            result.workArea = work;
    }

    // Only a manager that lists the request answers it; one that does not say gets a generous
    // title bar and border, grown with the screen's scale.
    const std::vector<uint32_t> supported = x.items(root, x.atom("_NET_SUPPORTED"), XCB_ATOM_ATOM);
    const xcb_atom_t request = x.atom("_NET_REQUEST_FRAME_EXTENTS");
    const bool answers = request && std::find(supported.begin(), supported.end(), request) != supported.end();
    const std::optional<QMargins> frame = answers ? askFrame(x, screen) : std::nullopt;
    const int s = std::max(1, int(std::ceil(result.platformScale)));
    result.frame = frame ? *frame : QMargins(8 * s, 40 * s, 8 * s, 8 * s);
    return result;
}

#elif defined(Q_OS_WIN)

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

#else

std::optional<StartScreen> measureStartScreen()
{
    return std::nullopt;
}

#endif

} // namespace nimbra::app
