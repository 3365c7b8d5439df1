// The window manager's frame on X11, asked through XCB before Qt starts.
#include "app/screen/frame.h"
#include "app/screen/startscreen.h"

#include <QString>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <poll.h>
#include <vector>

namespace nimbra::app {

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

} // namespace

// The frame the window manager will put round a normal window, in the screen's pixels: none
// without a manager; one that does not offer to tell, or does not answer in time, gets a
// generous title bar and border, grown with Qt's own scale.
QMargins windowManagerFrame(const QString& platform, QMargins generous)
{
    if (platform != QLatin1String("xcb"))
        return generous;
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

} // namespace nimbra::app
