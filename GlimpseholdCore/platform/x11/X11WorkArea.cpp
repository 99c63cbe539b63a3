/*
 * Keeps the root's size, the current desktop's work area and the clients' struts, and turns them
 * into the free part of a display. Property events and screen signals only mark these values
 * stale; the next query reads them again, so a burst of changes costs no X requests by itself. Two
 * connections take part: values are read over the one passed in, while events are selected on
 * Qt's, because the native event filter sees only what Qt receives.
 */
#include "platform/x11/X11WorkArea.h"

#include "platform/x11/X11Connection.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QThread>

#include <cmath>

namespace glimpsehold {

X11WorkArea *X11WorkArea::shared()
{
    // The application owns the instance, and the pointer turns null when it is deleted, so a late
    // call cannot return a dangling one. Without a connection nothing is stored and the next call
    // tries again.
    static QPointer<X11WorkArea> instance;
    if (!instance && X11Connection::qtConnection() && X11Connection::shared().isOpen())
        instance = new X11WorkArea(X11Connection::shared(), QCoreApplication::instance());
    return instance;
}

QRectF X11WorkArea::visibleFrame(const QScreen &screen)
{
    X11WorkArea *workArea = shared();
    if (!workArea)
        return screen.availableGeometry();
    // Qt keeps a screen's top-left corner in native pixels and divides only
    // its size by the scale (X11Coordinates).
    const QRect logical = screen.geometry();
    const qreal scale = screen.devicePixelRatio() > 0 ? screen.devicePixelRatio() : 1;
    const QRect native(logical.topLeft(),
                       QSize(int(std::lround(logical.width() * scale)), int(std::lround(logical.height() * scale))));
    const QRect free = workArea->nativeVisibleFrame(native);
    const QPointF origin = logical.topLeft();
    // Only the offset inside the screen is divided by the scale, never the corner itself. At scale
    // 2, a screen at (1920, 0) of 960x540 is 1920x1080 native; a 40 pixel panel on top leaves
    // (1920, 40) 1920x1040, which becomes (1920, 20) 960x520.
    return {origin + QPointF(free.topLeft() - logical.topLeft()) / scale, QSizeF(free.size()) / scale};
}

X11WorkArea::X11WorkArea(X11Connection &connection, QObject *parent) : QObject(parent), m_x(connection)
{
    m_root = m_x.root();
    // Atoms are the server's, the same on every connection.
    m_workAreaAtom = m_x.atom("_NET_WORKAREA");
    m_clientListAtom = m_x.atom("_NET_CLIENT_LIST");
    m_currentDesktopAtom = m_x.atom("_NET_CURRENT_DESKTOP");
    m_strutPartialAtom = m_x.atom("_NET_WM_STRUT_PARTIAL");
    m_strutAtom = m_x.atom("_NET_WM_STRUT");
    // Selected before the first read, which waits for a query, so no later change of the root goes
    // unnoticed.
    watch(m_root);
    QCoreApplication::instance()->installNativeEventFilter(this);
    // The root grows and shrinks with the displays.
    if (auto *application = qGuiApp) {
        // Marks the values stale without emitting changed(); the next query picks up the new root
        // size.
        const auto rootMayHaveChanged = [this] { m_isRead = false; };
        connect(application, &QGuiApplication::screenAdded, this, [this, rootMayHaveChanged](QScreen *screen) {
            rootMayHaveChanged();
            connect(screen, &QScreen::geometryChanged, this, rootMayHaveChanged);
        });
        connect(application, &QGuiApplication::screenRemoved, this, rootMayHaveChanged);
        for (QScreen *screen : QGuiApplication::screens())
            connect(screen, &QScreen::geometryChanged, this, rootMayHaveChanged);
    }
}

X11WorkArea::~X11WorkArea()
{
    // As a child of the application this may be destroyed after instance() has already become
    // null.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

QRect X11WorkArea::nativeVisibleFrame(const QRect &display)
{
    Q_ASSERT(QThread::currentThread() == thread());
    if (!m_isRead)
        read();
    return WorkArea::visibleFrame(display, m_struts, m_rootSize, m_workArea);
}

bool X11WorkArea::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    const xcb_property_notify_event_t *property = propertyChangeIn(eventType, message);
    if (!property)
        return false;
    const bool ofRoot = property->window == m_root
        && (property->atom == m_workAreaAtom || property->atom == m_clientListAtom
            || property->atom == m_currentDesktopAtom);
    // Covers only windows that had a strut at the last read. A new panel is noticed through the
    // root's client list instead.
    const bool ofPanel = property->window != m_root && m_watched.contains(property->window)
        && (property->atom == m_strutPartialAtom || property->atom == m_strutAtom);
    if (ofRoot || ofPanel)
        noteChange();
    return false; // Qt and others watch these too
}

// The values turn stale at once, so a query made before the queued signal arrives already reads
// fresh ones. Only the first change of a burst queues the signal.
void X11WorkArea::noteChange()
{
    m_isRead = false;
    if (std::exchange(m_changePending, true))
        return;
    // Once for a burst: a panel that comes sets its strut, the client list and the work area.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the signal, so a change noted while listeners run queues another one.
            m_changePending = false;
            emit changed();
        },
        Qt::QueuedConnection);
}

void X11WorkArea::read()
{
    // Set before anything can fail: a failed read leaves the emptied values in place until the
    // next change, instead of asking the server again at every query.
    m_isRead = true;
    m_struts.clear();
    m_workArea.reset();
    m_rootSize = {};
    xcb_connection_t *connection = m_x.get();
    if (!connection)
        return;

    // All four requests go out before the first reply is awaited, so the waits overlap. Each reply
    // is also taken before the check on the geometry, so an early return leaves none unclaimed.
    const auto geometryCookie = xcb_get_geometry(connection, m_root);
    const auto clientsCookie = m_x.requestProperty(m_root, m_clientListAtom, XCB_ATOM_WINDOW);
    const auto desktopCookie = m_x.requestProperty(m_root, m_currentDesktopAtom, XCB_ATOM_CARDINAL);
    const auto workAreaCookie = m_x.requestProperty(m_root, m_workAreaAtom, XCB_ATOM_CARDINAL);
    X11Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(connection, geometryCookie, X11Error()));
    const auto clients = m_x.takeProperty(clientsCookie);
    const std::uint32_t desktop = X11Property::cardinal(m_x.takeProperty(desktopCookie)).value_or(0);
    const auto workAreas = m_x.takeProperty(workAreaCookie);
    if (!geometry)
        return;
    m_rootSize = QSize(geometry->width, geometry->height);
    if (workAreas) {
        // One rectangle for each desktop.
        const QList<std::uint32_t> values = X11Property::cardinals(*workAreas);
        // Four values for each desktop: desktop 1 takes values 4 to 7 and needs a list of at least
        // 8. A shorter list or an empty rectangle leaves the work area unset.
        const qsizetype at = qsizetype(desktop) * 4;
        if (at + 4 <= values.size() && values[at + 2] > 0 && values[at + 3] > 0)
            m_workArea = QRect(int(values[at]), int(values[at + 1]), int(values[at + 2]), int(values[at + 3]));
    }

    // Every client's struts, asked in one go.
    struct Asked {
        xcb_window_t window;
        xcb_get_property_cookie_t partial;
        xcb_get_property_cookie_t strut;
    };
    QList<Asked> asked;
    const QList<std::uint32_t> windows = clients ? X11Property::cardinals(*clients) : QList<std::uint32_t>();
    asked.reserve(windows.size());
    for (const std::uint32_t window : windows) {
        asked.append({window, m_x.requestProperty(window, m_strutPartialAtom, XCB_ATOM_CARDINAL, 12),
                      m_x.requestProperty(window, m_strutAtom, XCB_ATOM_CARDINAL, 4)});
    }
    for (const Asked &one : asked) {
        const auto partial = m_x.takeProperty(one.partial);
        const auto strut = m_x.takeProperty(one.strut);
        std::optional<ScreenStrut> reserved;
        // The partial strut wins; the plain one counts only when the partial one is absent or
        // yields nothing. The plain one needs the root's size, which is why that is set earlier.
        if (partial)
            reserved = ScreenStrut::partial(X11Property::cardinals(*partial));
        if (!reserved && strut)
            reserved = ScreenStrut::full(X11Property::cardinals(*strut), m_rootSize);
        if (!reserved)
            continue;
        // A panel moved to another display, or resized, changes its strut: follow it.
        watch(one.window);
        m_struts.append(*reserved);
    }
    // Windows that left the list are panels no more (an id may come back as another window).
    const QSet<std::uint32_t> listed(windows.cbegin(), windows.cend());
    m_watched.intersect(listed);
}

// Asks for property events of a window once. Known windows are skipped, so repeated reads cost no
// further round trips for them.
void X11WorkArea::watch(std::uint32_t window)
{
    xcb_connection_t *qt = X11Connection::qtConnection();
    if (!qt || m_watched.contains(window))
        return;
    // Event masks belong to each connection: add ours to what Qt selected,
    // never replace it.
    X11Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(qt, xcb_get_window_attributes(qt, window), X11Error()));
    if (!attributes)
        return; // gone already
    const std::uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_PROPERTY_CHANGE;
    // Checked: a window gone meanwhile must not put an error into Qt's queue.
    std::free(xcb_request_check(qt, xcb_change_window_attributes_checked(qt, window, XCB_CW_EVENT_MASK, &mask)));
    // The root stays out of the set: events tell it apart by its id, and read() drops from the set
    // whatever the client list does not hold.
    if (window != m_root)
        m_watched.insert(window);
}

} // namespace glimpsehold
