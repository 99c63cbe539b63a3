/*
 * Keeps registered panels out of a grab by hiding them and waiting until the server stops showing
 * them. A caller awaits hideExcluded() and holds the returned Hidden while it reads the screen;
 * destroying or restoring that object brings the panels back. The registry and Hidden both hold
 * QPointers, so a panel destroyed in the meantime is skipped.
 */
#include "platform/X11CaptureExclusion.h"

namespace glimpsehold {

namespace {

using namespace std::chrono_literals;
// 50 polls of 5 ms bound the sleeping at 250 ms; the round trips to the server come on top.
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
        // The root is left out because it is always viewable and would keep every wait running to
        // its limit. A failed query, as for a destroyed window, ends the chain with what was
        // found.
        if (!tree || tree->parent == XCB_WINDOW_NONE || tree->parent == tree->root)
            return chain;
        chain.append(tree->parent);
    }
}

bool anyViewable(X11Connection &x, const QList<xcb_window_t> &windows)
{
    // All requests go out before the first reply is read, so the list costs about one round trip.
    // A window without a reply counts as gone.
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

} // namespace

X11CaptureExclusion::Hidden &X11CaptureExclusion::Hidden::operator=(Hidden &&other) noexcept
{
    if (this != &other) {
        // The panels held so far are shown first; overwriting the list would leave them hidden.
        restore();
        m_windows = std::exchange(other.m_windows, {});
    }
    return *this;
}

void X11CaptureExclusion::Hidden::restore()
{
    // Emptying the list first makes a second call, or the destructor after it, do nothing.
    for (const QPointer<QWindow> &window : std::exchange(m_windows, {})) {
        if (window)
            window->setVisible(true);
    }
}

X11CaptureExclusion &X11CaptureExclusion::shared()
{
    static X11CaptureExclusion *exclusion = new X11CaptureExclusion; // lives for the process
    return *exclusion;
}

void X11CaptureExclusion::exclude(QWindow *window)
{
    m_windows.removeAll(nullptr);
    if (window && !m_windows.contains(window))
        m_windows.append(window);
}

QCoro::Task<X11CaptureExclusion::Hidden> X11CaptureExclusion::hideExcluded(X11Connection &connection, Clock &clock)
{
    QList<QPointer<QWindow>> hidden;
    QList<xcb_window_t> watched;
    for (const QPointer<QWindow> &window : std::as_const(m_windows)) {
        if (!window || !window->isVisible())
            continue;
        // The frames are looked up while the panel is still mapped, since a window manager may
        // reparent the client to the root on unmapping. Without a handle, winId() would create a
        // native window.
        if (connection.isOpen() && window->handle())
            watched += windowAndFrames(connection, xcb_window_t(window->winId()));
        window->setVisible(false);
        hidden.append(window);
    }
    if (watched.isEmpty())
        co_return Hidden(std::move(hidden));
    if (xcb_connection_t *qt = X11Connection::qtConnection())
        xcb_flush(qt); // Qt's unmap requests reach the server now, not at its next idle turn
    // When the polls run out the task still resumes, even if a window is viewable.
    for (int poll = 0; poll < maximumPolls && anyViewable(connection, watched); ++poll)
        co_await clock.sleep(pollInterval);
    co_return Hidden(std::move(hidden));
}

} // namespace glimpsehold
