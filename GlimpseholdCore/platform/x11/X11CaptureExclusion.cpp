#include "platform/x11/X11CaptureExclusion.h"

#include <QGuiApplication>

#include <algorithm>

namespace glimpsehold {

namespace {

using namespace std::chrono_literals;
constexpr Duration pollInterval = 5ms;
constexpr int maximumPolls = 50;

// The window and its ancestors below the root: under a reparenting window
// manager the frame stays on screen a moment after the client is unmapped.
QList<xcb_window_t> windowAndFrames(X11Connection &x, xcb_window_t window)
{
    QList<xcb_window_t> chain{window};
    while (true) {
        X11Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(x.get(), xcb_query_tree(x.get(), chain.last()), X11Error()));
        if (!tree || tree->parent == XCB_WINDOW_NONE || tree->parent == tree->root)
            return chain;
        chain.append(tree->parent);
    }
}

bool anyViewable(X11Connection &x, const QList<xcb_window_t> &windows)
{
    QList<xcb_get_window_attributes_cookie_t> cookies;
    for (const xcb_window_t window : windows)
        cookies.append(xcb_get_window_attributes(x.get(), window));
    bool viewable = false;
    for (const auto cookie : cookies) {
        X11Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(x.get(), cookie, X11Error()));
        viewable = viewable || (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE);
    }
    return viewable;
}

// Qt's requests (unmaps, maps) reach the server before we look at it.
void syncQt()
{
    if (xcb_connection_t *qt = X11Connection::qtConnection())
        std::free(xcb_get_input_focus_reply(qt, xcb_get_input_focus(qt), nullptr));
}

// The window manager removes these from a window it no longer manages:
// maximized, sticky, above and its desktop come back with them.
const std::pair<const char *, xcb_atom_t> keptProperties[] = {{"_NET_WM_STATE", XCB_ATOM_ATOM},
                                                              {"_NET_WM_DESKTOP", XCB_ATOM_CARDINAL}};

void sendToRoot(xcb_connection_t *c, xcb_window_t root, const void *event)
{
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   static_cast<const char *>(event));
}

xcb_client_message_event_t rootMessage(xcb_window_t window, xcb_atom_t type, std::initializer_list<std::uint32_t> data)
{
    xcb_client_message_event_t message = {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = type;
    std::copy(data.begin(), data.end(), message.data.data32);
    return message;
}

} // namespace

/// One window taken off the screen, and how it comes back.
struct X11CaptureExclusion::Hidden {
    QPointer<QWindow> window;
    xcb_window_t id = XCB_WINDOW_NONE;
    QList<xcb_window_t> chain;              // the window and its frames while it showed
    bool wasActive = false;
    xcb_window_t above = XCB_WINDOW_NONE;   // the managed window right above it, which it goes below again
    struct Kept {
        xcb_atom_t property;
        xcb_atom_t type;
        std::optional<QByteArray> value;
    };
    QList<Kept> kept; // what a window manager drops at withdrawal
};

X11CaptureExclusion::X11CaptureExclusion(X11Connection &connection, Clock &clock, Duration settlePause)
    : m_x(connection), m_clock(clock), m_settlePause(settlePause)
{
}

QList<X11CaptureExclusion::Hidden> X11CaptureExclusion::hideShowing()
{
    xcb_connection_t *qt = X11Connection::qtConnection();
    if (!qt || !m_x.isOpen())
        return {};
    QList<Hidden> hidden;
    // Qt leaves windows embedded in another program's (the tray icon) out of
    // its top-level windows.
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (window->isVisible() && window->handle())
            hidden.append({window, xcb_window_t(window->winId()), {}, false, XCB_WINDOW_NONE, {}});
    }
    // Only what the server shows: a minimized window or one on another
    // desktop is off the screen already, and one we took off is not shown.
    QList<xcb_get_window_attributes_cookie_t> cookies;
    for (const Hidden &each : std::as_const(hidden))
        cookies.append(xcb_get_window_attributes(m_x.get(), each.id));
    for (qsizetype i = hidden.size() - 1; i >= 0; --i) {
        X11Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(m_x.get(), cookies[i], X11Error()));
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
            hidden.removeAt(i);
    }
    if (hidden.isEmpty())
        return hidden;

    QList<std::uint32_t> stacking; // bottom to top
    if (const auto list = m_x.property(m_x.root(), "_NET_CLIENT_LIST_STACKING", XCB_ATOM_WINDOW))
        stacking = X11Property::cardinals(*list);
    const std::optional<xcb_window_t> active = m_x.rootWindowProperty("_NET_ACTIVE_WINDOW");
    QList<xcb_window_t> leaving;
    for (const Hidden &each : std::as_const(hidden))
        leaving.append(each.id);
    for (Hidden &each : hidden) {
        each.chain = windowAndFrames(m_x, each.id);
        each.wasActive = active == each.id;
        for (qsizetype i = stacking.indexOf(each.id) + 1; i > 0 && i < stacking.size(); ++i) {
            if (!leaving.contains(stacking[i])) {
                each.above = stacking[i];
                break;
            }
        }
        for (const auto &[name, type] : keptProperties)
            each.kept.append({m_x.atom(name), type, m_x.property(each.id, name, type)});
    }
    // Shown again bottom first, each below the window it was under.
    std::stable_sort(hidden.begin(), hidden.end(), [&](const Hidden &a, const Hidden &b) {
        return stacking.indexOf(a.id) < stacking.indexOf(b.id);
    });
    // Unmapped on Qt's connection, behind Qt's back: Qt still takes the window
    // for shown, so a window the app hides meanwhile stays hidden, and one it
    // keeps comes back. The synthetic UnmapNotify withdraws it (ICCCM).
    for (const Hidden &each : std::as_const(hidden)) {
        m_offScreen += each.chain;
        xcb_unmap_window(qt, each.id);
        xcb_unmap_notify_event_t withdrawn = {};
        withdrawn.response_type = XCB_UNMAP_NOTIFY;
        withdrawn.event = m_x.root();
        withdrawn.window = each.id;
        sendToRoot(qt, m_x.root(), &withdrawn);
    }
    xcb_flush(qt);
    return hidden;
}

ScreenClearance X11CaptureExclusion::clear()
{
    QList<Hidden> hidden = hideShowing();
    m_leftAt = m_clock.monotonic();
    return restoration(std::move(hidden));
}

QCoro::Task<ScreenClearance> X11CaptureExclusion::clearAndSettle()
{
    QList<Hidden> hidden = hideShowing();
    if (!hidden.isEmpty())
        m_leftAt = m_clock.monotonic();
    ScreenClearance clearance = restoration(std::move(hidden));
    if (!m_offScreen.isEmpty() && m_x.isOpen()) {
        syncQt();
        for (int poll = 0; poll < maximumPolls && anyViewable(m_x, m_offScreen); ++poll)
            co_await m_clock.sleep(pollInterval);
    }
    // The programs beneath repaint what our windows covered only once they
    // are told it shows; until then the server shows what was there before.
    if (m_leftAt) {
        const Duration settled = *m_leftAt + m_settlePause - m_clock.monotonic();
        if (settled > Duration::zero())
            co_await m_clock.sleep(settled);
    }
    co_return clearance;
}

ScreenClearance X11CaptureExclusion::restoration(QList<Hidden> hidden)
{
    if (hidden.isEmpty())
        return {};
    return ScreenClearance([this, hidden = std::move(hidden)] { restore(hidden); });
}

void X11CaptureExclusion::restore(const QList<Hidden> &hidden)
{
    xcb_connection_t *qt = X11Connection::qtConnection();
    if (!qt || !m_x.isOpen())
        return;
    const xcb_window_t root = m_x.root();
    for (const Hidden &each : hidden) {
        for (const xcb_window_t window : each.chain)
            m_offScreen.removeOne(window);
        if (!each.window || !each.window->isVisible())
            continue; // closed or hidden by the app meanwhile
        for (const Hidden::Kept &kept : each.kept) {
            if (!kept.value)
                continue;
            const QList<std::uint32_t> values = X11Property::cardinals(*kept.value);
            xcb_change_property(qt, XCB_PROP_MODE_REPLACE, each.id, kept.property, kept.type, 32,
                                std::uint32_t(values.size()), values.constData());
        }
        if (!each.wasActive) {
            // A user time of 0: window managers don't focus the window it maps.
            const auto timeWindow = X11Property::cardinal(
                m_x.property(each.id, "_NET_WM_USER_TIME_WINDOW", XCB_ATOM_WINDOW));
            const std::uint32_t never = 0;
            xcb_change_property(qt, XCB_PROP_MODE_REPLACE, timeWindow.value_or(each.id),
                                m_x.atom("_NET_WM_USER_TIME"), XCB_ATOM_CARDINAL, 32, 1, &never);
        }
        xcb_map_window(qt, each.id);
        // A window manager puts a window it maps anew on top: back below the
        // one it was under. Sent on Qt's connection after the map, so it
        // manages the window again before it reads this; from a pager (2),
        // honoured as the user's wish.
        if (each.above != XCB_WINDOW_NONE) {
            const auto restack = rootMessage(each.id, m_x.atom("_NET_RESTACK_WINDOW"),
                                             {2, each.above, XCB_STACK_MODE_BELOW});
            sendToRoot(qt, root, &restack);
        }
    }
    xcb_flush(qt);
    // Window managers give the keyboard to a window they map anew only as
    // they see fit (openbox not to the naming window, a utility window), and
    // took it elsewhere when the active one left: the window that had it
    // asks for it back, with the focused control it had. Qt asks once the
    // window shows again.
    for (const Hidden &each : hidden) {
        if (each.wasActive && each.window && each.window->isVisible())
            each.window->requestActivate();
    }
}

} // namespace glimpsehold
