#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QStringList>

#include <xcb/xcb.h>

#include <memory>
#include <optional>

namespace glimpsehold {

/// A connection of our own to the X server named by $DISPLAY. Our queries
/// never wait behind Qt's event handling, and the grabber can use its own
/// connection from a worker thread. Without an X server, isOpen() is false and
/// every query answers none.
class X11Connection {
public:
    X11Connection();
    ~X11Connection();
    X11Connection(const X11Connection &) = delete;
    X11Connection &operator=(const X11Connection &) = delete;

    /// The process-wide connection for queries made on the GUI thread.
    static X11Connection &shared();
    /// The connection Qt's xcb platform uses, or none on another platform.
    /// Events selected on it reach Qt's native event filters.
    [[nodiscard]] static xcb_connection_t *qtConnection();

    [[nodiscard]] bool isOpen() const { return m_connection != nullptr; }
    [[nodiscard]] xcb_connection_t *get() const { return m_connection; }
    [[nodiscard]] xcb_window_t root() const { return m_screen ? m_screen->root : xcb_window_t(XCB_WINDOW_NONE); }
    [[nodiscard]] const xcb_screen_t *screen() const { return m_screen; }

    /// The atom of `name`, interned once per connection.
    [[nodiscard]] xcb_atom_t atom(const char *name);

    /// Starts reading a property; take the answer with takeProperty().
    [[nodiscard]] xcb_get_property_cookie_t requestProperty(xcb_window_t window, xcb_atom_t property,
                                                            xcb_atom_t type = XCB_ATOM_ANY,
                                                            std::uint32_t maxLongs = 1024);
    /// The property's bytes, or none when it is absent or the window is gone.
    [[nodiscard]] std::optional<QByteArray> takeProperty(xcb_get_property_cookie_t cookie);
    [[nodiscard]] std::optional<QByteArray> property(xcb_window_t window, const char *name,
                                                     xcb_atom_t type = XCB_ATOM_ANY);

    /// The window whose id the root window holds in `name` (a WINDOW property).
    [[nodiscard]] std::optional<xcb_window_t> rootWindowProperty(const char *name);

private:
    xcb_connection_t *m_connection = nullptr;
    const xcb_screen_t *m_screen = nullptr;
    QMutex m_atomsLock;
    QHash<QByteArray, xcb_atom_t> m_atoms;
};

/// Decoders for property bytes (format 32 values arrive in our own byte order).
namespace X11Property {
[[nodiscard]] QList<std::uint32_t> cardinals(const QByteArray &bytes);
[[nodiscard]] std::optional<std::uint32_t> cardinal(const std::optional<QByteArray> &bytes);
/// A list of NUL-separated texts (WM_CLASS), decoded as UTF-8.
[[nodiscard]] QStringList strings(const QByteArray &bytes);
} // namespace X11Property

/// The property change a native event filter was handed, or none when
/// `message` is another kind of event.
[[nodiscard]] const xcb_property_notify_event_t *propertyChangeIn(const QByteArray &eventType, void *message);

/// Frees a reply of libxcb.
struct X11ReplyDeleter {
    void operator()(void *reply) const { std::free(reply); }
};
template <typename Reply>
using X11Reply = std::unique_ptr<Reply, X11ReplyDeleter>;

/// Receives the error of one request and frees it, so errors never pile up in
/// the event queue of a connection nobody reads events from:
/// `xcb_get_geometry_reply(c, cookie, X11Error())`. Converts to the error
/// pointer libxcb fills; failed() tells whether it was filled.
class X11Error {
public:
    X11Error() = default;
    X11Error(const X11Error &) = delete;
    X11Error &operator=(const X11Error &) = delete;
    ~X11Error() { std::free(m_error); }
    operator xcb_generic_error_t **() { return &m_error; }
    [[nodiscard]] bool failed() const { return m_error != nullptr; }
    [[nodiscard]] std::uint8_t code() const { return m_error ? m_error->error_code : 0; }

private:
    xcb_generic_error_t *m_error = nullptr;
};

} // namespace glimpsehold
