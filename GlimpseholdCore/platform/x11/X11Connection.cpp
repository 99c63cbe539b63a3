/*
 * Opens an xcb connection and turns window properties into typed values. property() interns the
 * name through atom(), sends the request and waits for its reply; the X11Property decoders then
 * read the bytes. Splitting requestProperty() from takeProperty() lets a caller send several
 * requests before waiting for the first answer. The connection and screen pointers are set
 * together or both stay null, and the request and take steps don't check them, so they need an
 * open connection.
 */
#include "platform/x11/X11Connection.h"

#include <QGuiApplication>
#include <qguiapplication_platform.h>

#include <cstring>

namespace glimpsehold {

X11Connection::X11Connection()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return;
    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && it.rem > 0; ++i)
        xcb_screen_next(&it);
    // The display has fewer screens than the number asked for, so there is no root window to query
    // and the object stays closed.
    if (it.rem == 0) {
        xcb_disconnect(connection);
        return;
    }
    m_connection = connection;
    m_screen = it.data;
}

X11Connection::~X11Connection()
{
    if (m_connection)
        xcb_disconnect(m_connection);
}

X11Connection &X11Connection::shared()
{
    static X11Connection *connection = new X11Connection; // lives for the process
    return *connection;
}

xcb_connection_t *X11Connection::qtConnection()
{
    auto *application = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return application ? application->connection() : nullptr;
}

xcb_atom_t X11Connection::atom(const char *name)
{
    if (!m_connection)
        return XCB_ATOM_NONE;
    const QByteArray key(name);
    // Held across the round trip, so two threads asking for the same new name send one request.
    QMutexLocker locker(&m_atomsLock);
    if (const auto it = m_atoms.constFind(key); it != m_atoms.cend())
        return *it;
    const auto cookie = xcb_intern_atom(m_connection, 0, std::uint16_t(key.size()), key.constData());
    X11Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(m_connection, cookie, X11Error()));
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    // A failed request is stored as XCB_ATOM_NONE too, so the name isn't asked for again on this
    // connection.
    m_atoms.insert(key, atom);
    return atom;
}

xcb_get_property_cookie_t X11Connection::requestProperty(xcb_window_t window, xcb_atom_t property,
                                                          xcb_atom_t type, std::uint32_t maxLongs)
{
    return xcb_get_property(m_connection, 0, window, property, type, 0, maxLongs);
}

std::optional<QByteArray> X11Connection::takeProperty(xcb_get_property_cookie_t cookie)
{
    X11Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(m_connection, cookie, X11Error()));
    if (!reply || reply->type == XCB_ATOM_NONE)
        return std::nullopt;
    // An empty property of the right type has no bytes left over, so it comes back as an empty
    // array, not as none.
    const int length = xcb_get_property_value_length(reply.get());
    if (length == 0 && reply->bytes_after > 0)
        return std::nullopt; // of another type than asked for

    return QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())), length);
}

std::optional<QByteArray> X11Connection::property(xcb_window_t window, const char *name, xcb_atom_t type)
{
    if (!m_connection)
        return std::nullopt;
    return takeProperty(requestProperty(window, atom(name), type));
}

std::optional<xcb_window_t> X11Connection::rootWindowProperty(const char *name)
{
    const auto value = X11Property::cardinal(property(root(), name, XCB_ATOM_WINDOW));
    if (!value || *value == XCB_WINDOW_NONE)
        return std::nullopt;
    return *value;
}

namespace X11Property {

QList<std::uint32_t> cardinals(const QByteArray &bytes)
{
    // The division drops a trailing partial value: 10 bytes give two values.
    QList<std::uint32_t> values(bytes.size() / qsizetype(sizeof(std::uint32_t)));
    std::memcpy(values.data(), bytes.constData(), size_t(values.size()) * sizeof(std::uint32_t));
    return values;
}

std::optional<std::uint32_t> cardinal(const std::optional<QByteArray> &bytes)
{
    if (!bytes || bytes->size() < qsizetype(sizeof(std::uint32_t)))
        return std::nullopt;
    return cardinals(*bytes).first();
}

QStringList strings(const QByteArray &bytes)
{
    QStringList texts;
    for (const QByteArray &part : bytes.split('\0'))
        texts.append(QString::fromUtf8(part));
    // "a", NUL, "b", NUL splits into "a", "b" and an empty part. One empty part at most is
    // removed, so empty texts before it keep their place; empty input gives an empty list.
    if (!texts.isEmpty() && texts.last().isEmpty())
        texts.removeLast(); // the terminating NUL
    return texts;
}

} // namespace X11Property
const xcb_property_notify_event_t *propertyChangeIn(const QByteArray &eventType, void *message)
{
    if (eventType != "xcb_generic_event_t")
        return nullptr;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The top bit marks an event that a client sent with SendEvent; masking it lets both kinds
    // match.
    if ((event->response_type & ~0x80) != XCB_PROPERTY_NOTIFY)
        return nullptr;
    return static_cast<const xcb_property_notify_event_t *>(message);
}

} // namespace glimpsehold
