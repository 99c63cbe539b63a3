/*
 * Lists the client windows of an X display and gathers what the windows and the server tell about
 * them: geometry, type, state and owning process. Requests for a whole batch are sent before their
 * replies are read, so the waiting does not grow by a round trip per window. A process id is first
 * read from the window's own property; fillClientPIDs() then asks the server for those still
 * absent, a path that the facts, the application hints and the search by process share. The
 * connection is held by reference and must outlive the object.
 */
#include "platform/x11/X11WindowList.h"

#include "platform/x11/X11Connection.h"

#include <xcb/res.h>

#include <algorithm>
#include <limits>

namespace glimpsehold {

namespace {

// The _NET_WM_DESKTOP value of a window that is shown on all desktops.
constexpr std::uint32_t allDesktops = 0xFFFFFFFF;

// One X-Resource client-id query (a window and the kinds of id wanted),
// typed from the library's own declaration of the request.
template <typename Query>
Query clientIdQueryOf(xcb_res_query_client_ids_cookie_t (*)(xcb_connection_t *, uint32_t, const Query *));
using ClientIdQuery = decltype(clientIdQueryOf(&xcb_res_query_client_ids));

// left, right, top, bottom as the EWMH extents properties hold them
QMargins extents(const std::optional<QByteArray> &bytes)
{
    if (!bytes)
        return {};
    const QList<std::uint32_t> values = X11Property::cardinals(*bytes);
    // A short or absent property gives zero margins, which leave the frame computed from them
    // unchanged.
    if (values.size() < 4)
        return {};
    // QMargins takes left, top, right, bottom, so the middle two values swap places: 5, 6, 30, 7
    // becomes left 5, top 30, right 6, bottom 7.
    return {int(values[0]), int(values[2]), int(values[1]), int(values[3])};
}

std::optional<qint32> processID(const std::optional<QByteArray> &bytes)
{
    const auto value = X11Property::cardinal(bytes);
    // A larger value would turn negative as a qint32, so it counts as no process id at all.
    if (!value || *value > std::uint32_t(std::numeric_limits<qint32>::max()))
        return std::nullopt;
    return qint32(*value);
}

} // namespace

X11WindowList::X11WindowList() : m_x(X11Connection::shared()) {}

bool X11WindowList::hasWindowManager()
{
    const auto check = m_x.rootWindowProperty("_NET_SUPPORTING_WM_CHECK");
    if (!check)
        return false;
    const auto self = X11Property::cardinal(m_x.property(*check, "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW));
    // An empty optional compares unequal to a value, so a named window without the property fails
    // as well.
    return self == *check; // a stale value left by a window manager that quit fails here
}

QList<std::uint32_t> X11WindowList::clientWindows()
{
    if (!m_x.isOpen())
        return {};
    QList<std::uint32_t> windows;
    if (hasWindowManager()) {
        // Without the property the list stays empty; the root's children are not tried, because
        // under a window manager they are often its frames rather than the clients.
        if (const auto stacking = m_x.property(m_x.root(), "_NET_CLIENT_LIST_STACKING", XCB_ATOM_WINDOW))
            windows = X11Property::cardinals(*stacking);
        std::reverse(windows.begin(), windows.end()); // the list runs bottom to top
        return windows;
    }
    X11Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(m_x.get(), xcb_query_tree(m_x.get(), m_x.root()), X11Error()));
    if (!tree)
        return {};
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    // All attribute requests go out first, and cookies[i] belongs to children[i]. The second loop
    // may still collect them from the end, as xcb hands out replies in any order: children A, B, C
    // are checked as C, B, A.
    QList<xcb_get_window_attributes_cookie_t> cookies;
    for (int i = 0; i < count; ++i)
        cookies.append(xcb_get_window_attributes(m_x.get(), children[i]));
    for (int i = count - 1; i >= 0; --i) { // children run bottom to top
        X11Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(m_x.get(), cookies[i], X11Error()));
        // A window destroyed since the tree was read has no attributes and drops out here.
        if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE && !attributes->override_redirect)
            windows.append(children[i]);
    }
    return windows;
}

QList<WindowFacts> X11WindowList::facts(const QList<std::uint32_t> &windows)
{
    if (!m_x.isOpen())
        return {};
    xcb_connection_t *c = m_x.get();
    const xcb_atom_t pidAtom = m_x.atom("_NET_WM_PID");
    const xcb_atom_t typeAtom = m_x.atom("_NET_WM_WINDOW_TYPE");
    const xcb_atom_t opacityAtom = m_x.atom("_NET_WM_WINDOW_OPACITY");
    const xcb_atom_t stateAtom = m_x.atom("_NET_WM_STATE");
    const xcb_atom_t desktopAtom = m_x.atom("_NET_WM_DESKTOP");
    const xcb_atom_t frameAtom = m_x.atom("_NET_FRAME_EXTENTS");
    const xcb_atom_t gtkFrameAtom = m_x.atom("_GTK_FRAME_EXTENTS");
    const xcb_atom_t normal = m_x.atom("_NET_WM_WINDOW_TYPE_NORMAL");
    const xcb_atom_t dialog = m_x.atom("_NET_WM_WINDOW_TYPE_DIALOG");
    const xcb_atom_t hidden = m_x.atom("_NET_WM_STATE_HIDDEN");
    const xcb_atom_t skipTaskbar = m_x.atom("_NET_WM_STATE_SKIP_TASKBAR");
    const xcb_atom_t fullScreen = m_x.atom("_NET_WM_STATE_FULLSCREEN");
    // EWMH names every type it knows; an atom outside this list is skipped
    // so the next one in the window's list decides.
    QList<xcb_atom_t> otherTypes;
    for (const char *name : {"_NET_WM_WINDOW_TYPE_DESKTOP", "_NET_WM_WINDOW_TYPE_DOCK", "_NET_WM_WINDOW_TYPE_TOOLBAR",
                             "_NET_WM_WINDOW_TYPE_MENU", "_NET_WM_WINDOW_TYPE_UTILITY", "_NET_WM_WINDOW_TYPE_SPLASH",
                             "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU", "_NET_WM_WINDOW_TYPE_POPUP_MENU",
                             "_NET_WM_WINDOW_TYPE_TOOLTIP", "_NET_WM_WINDOW_TYPE_NOTIFICATION",
                             "_NET_WM_WINDOW_TYPE_COMBO", "_NET_WM_WINDOW_TYPE_DND"})
        otherTypes.append(m_x.atom(name));
    // Read once for the whole batch, so every window is compared with the same desktop.
    const std::optional<std::uint32_t> currentDesktop =
        X11Property::cardinal(m_x.property(m_x.root(), "_NET_CURRENT_DESKTOP", XCB_ATOM_CARDINAL));

    // The outstanding replies for one window; pending[i] belongs to windows[i].
    struct Pending {
        xcb_get_window_attributes_cookie_t attributes;
        xcb_get_geometry_cookie_t geometry;
        xcb_translate_coordinates_cookie_t position;
        xcb_get_property_cookie_t pid, type, transientFor, opacity, state, desktop, frame, gtkFrame;
    };
    QList<Pending> pending;
    pending.reserve(windows.size());
    for (const std::uint32_t window : windows) {
        // The window's origin is translated to root coordinates because the position in its
        // geometry is relative to its parent, which may be a window manager's frame.
        pending.append({xcb_get_window_attributes(c, window), xcb_get_geometry(c, window),
                        xcb_translate_coordinates(c, window, m_x.root(), 0, 0),
                        m_x.requestProperty(window, pidAtom, XCB_ATOM_CARDINAL),
                        m_x.requestProperty(window, typeAtom, XCB_ATOM_ATOM),
                        m_x.requestProperty(window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW),
                        m_x.requestProperty(window, opacityAtom, XCB_ATOM_CARDINAL),
                        m_x.requestProperty(window, stateAtom, XCB_ATOM_ATOM),
                        m_x.requestProperty(window, desktopAtom, XCB_ATOM_CARDINAL),
                        m_x.requestProperty(window, frameAtom, XCB_ATOM_CARDINAL),
                        m_x.requestProperty(window, gtkFrameAtom, XCB_ATOM_CARDINAL)});
    }

    // Process ids are collected for the whole batch before anything else, so that fillClientPIDs()
    // can ask for all the gaps in one round. The list keeps one entry per window, also for windows
    // that turn out to be gone.
    QList<std::optional<qint32>> pids;
    for (const Pending &p : std::as_const(pending))
        pids.append(processID(m_x.takeProperty(p.pid)));
    fillClientPIDs(windows, pids);

    QList<WindowFacts> result;
    for (qsizetype i = 0; i < windows.size(); ++i) {
        const Pending &p = pending[i];
        X11Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, p.attributes, X11Error()));
        X11Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, p.geometry, X11Error()));
        X11Reply<xcb_translate_coordinates_reply_t> position(
            xcb_translate_coordinates_reply(c, p.position, X11Error()));
        // The property replies are taken before the check for a vanished window; skipping earlier
        // would leave them queued in the connection.
        const auto types = m_x.takeProperty(p.type);
        const auto transientFor = m_x.takeProperty(p.transientFor);
        const auto opacity = X11Property::cardinal(m_x.takeProperty(p.opacity));
        const auto state = m_x.takeProperty(p.state);
        const auto desktop = X11Property::cardinal(m_x.takeProperty(p.desktop));
        const QMargins frame = extents(m_x.takeProperty(p.frame));
        const QMargins gtkFrame = extents(m_x.takeProperty(p.gtkFrame));
        if (!attributes || !geometry || !position)
            continue; // destroyed meanwhile

        WindowFacts facts;
        facts.id = windows[i];
        facts.ownerPID = pids[i];
        // The default for a window that names no known type: one that is transient for another
        // counts as a dialog. A known type below overrides it, so a transient window that lists an
        // unknown type and then the normal one ends up normal.
        facts.type = transientFor ? WindowFacts::Type::dialog : WindowFacts::Type::normal;
        for (const std::uint32_t type : types ? X11Property::cardinals(*types) : QList<std::uint32_t>()) {
            if (type == normal || type == dialog || otherTypes.contains(type)) {
                facts.type = type == normal ? WindowFacts::Type::normal
                    : type == dialog        ? WindowFacts::Type::dialog
                                            : WindowFacts::Type::other;
                break;
            }
        }
        facts.opacity = opacity;
        facts.isViewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        const QList<std::uint32_t> states = state ? X11Property::cardinals(*state) : QList<std::uint32_t>();
        facts.isHidden = states.contains(hidden);
        facts.skipsTaskbar = states.contains(skipTaskbar);
        facts.isFullScreen = states.contains(fullScreen);
        // A window is elsewhere only when both desktops are known and differ: on 2 while 0 is
        // current gives false, but a missing value on either side gives true.
        facts.isOnCurrentDesktop = !desktop || !currentDesktop || *desktop == allDesktops || *desktop == *currentDesktop;
        // The translated origin lies inside the border while width and height exclude it, so the
        // rectangle moves out by one border and grows by two: origin (100, 100), size 400 x 300
        // and border 2 give (98, 98) and 404 x 304.
        const int border = geometry->border_width;
        const QRect client(position->dst_x - border, position->dst_y - border, geometry->width + 2 * border,
                           geometry->height + 2 * border);
        // The window manager's decorations lie outside the client window and are added; the GTK
        // extents are the invisible margin, such as a shadow, that a client draws inside its own
        // window, and are removed. A client at (105, 130) of 800 x 600 with frame margins left 5,
        // top 30, right 5, bottom 5 gives (100, 100) and 810 x 635.
        facts.nativeFrame = client.marginsAdded(frame).marginsRemoved(gtkFrame);
        result.append(facts);
    }
    return result;
}

std::optional<WindowFacts> X11WindowList::facts(std::uint32_t window)
{
    // A window that is gone leaves the list empty, which becomes no value here.
    const QList<WindowFacts> found = facts(QList<std::uint32_t>{window});
    return found.isEmpty() ? std::nullopt : std::optional(found.first());
}

WindowApplicationHints X11WindowList::applicationHints(std::uint32_t window)
{
    WindowApplicationHints hints;
    if (!m_x.isOpen())
        return hints;
    const auto pidCookie = m_x.requestProperty(window, m_x.atom("_NET_WM_PID"), XCB_ATOM_CARDINAL);
    const auto classCookie = m_x.requestProperty(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 256);
    const auto gtkCookie = m_x.requestProperty(window, m_x.atom("_GTK_APPLICATION_ID"), XCB_ATOM_ANY, 256);
    const auto kdeCookie = m_x.requestProperty(window, m_x.atom("_KDE_NET_WM_DESKTOP_FILE"), XCB_ATOM_ANY, 256);
    // A list of one, so that the batch helper can fill the gap for a single window too.
    QList<std::optional<qint32>> pid{processID(m_x.takeProperty(pidCookie))};
    fillClientPIDs({window}, pid);
    hints.pid = pid.first();
    if (const auto wmClass = m_x.takeProperty(classCookie)) {
        // A missing part becomes an empty string, since value() tolerates an index past the end.
        const QStringList parts = X11Property::strings(*wmClass);
        hints.wmInstance = parts.value(0);
        hints.wmClass = parts.value(1);
    }
    const auto gtk = m_x.takeProperty(gtkCookie);
    const auto kde = m_x.takeProperty(kdeCookie);
    // The GTK id wins; the KDE name counts only when the GTK one is absent or empty. Both replies
    // have been taken by then, whichever is used.
    if (gtk && !gtk->isEmpty())
        hints.desktopFileHint = X11Property::strings(*gtk).value(0);
    else if (kde && !kde->isEmpty())
        hints.desktopFileHint = X11Property::strings(*kde).value(0);
    return hints;
}

std::optional<std::uint32_t> X11WindowList::windowOf(qint32 pid)
{
    const QList<std::uint32_t> windows = clientWindows();
    const xcb_atom_t pidAtom = m_x.atom("_NET_WM_PID");
    QList<xcb_get_property_cookie_t> cookies;
    for (const std::uint32_t window : windows)
        cookies.append(m_x.requestProperty(window, pidAtom, XCB_ATOM_CARDINAL));
    QList<std::optional<qint32>> owners;
    for (const auto cookie : std::as_const(cookies))
        owners.append(processID(m_x.takeProperty(cookie))); // take every reply
    fillClientPIDs(windows, owners);
    // The windows run top-most first, so of several windows of one process the highest is found.
    // Entries still without an id match no pid.
    const qsizetype found = owners.indexOf(pid);
    return found < 0 ? std::nullopt : std::optional(windows[found]);
}

// Expects one entry in pids for each window, in the same order. Entries that already hold a value
// are kept, and those the server cannot answer for stay empty.
void X11WindowList::fillClientPIDs(const QList<std::uint32_t> &windows, QList<std::optional<qint32>> &pids)
{
    if (!m_x.isOpen() || !pids.contains(std::nullopt))
        return;
    xcb_connection_t *c = m_x.get();
    // The check must come before the first query: xcb shuts the connection down when a request is
    // sent for an extension the server lacks. The reply belongs to xcb and must not be freed,
    // hence the plain pointer.
    const xcb_query_extension_reply_t *extension = xcb_get_extension_data(c, &xcb_res_id);
    if (!extension || !extension->present)
        return;
    // Each request carries the index of its window, as only the gaps are asked about: with ids
    // 100, none, 300, none the queries are for 1 and 3.
    QList<std::pair<qsizetype, xcb_res_query_client_ids_cookie_t>> asked;
    for (qsizetype i = 0; i < windows.size(); ++i) {
        if (pids[i])
            continue;
        const ClientIdQuery query{windows[i], XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
        asked.append({i, xcb_res_query_client_ids(c, 1, &query)});
    }
    for (const auto &[index, cookie] : asked) {
        X11Reply<xcb_res_query_client_ids_reply_t> reply(xcb_res_query_client_ids_reply(c, cookie, X11Error()));
        if (!reply)
            continue;
        for (auto ids = xcb_res_query_client_ids_ids_iterator(reply.get()); ids.rem > 0;
             xcb_res_client_id_value_next(&ids)) {
            // The query an id answers: the client, and the kinds of id given.
            const auto &[answered, byteLength] = *ids.data;
            const auto &[client, kinds] = answered;
            // Only a local process id of at least four bytes may be read as one; other kinds of id
            // are passed over.
            if ((kinds & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) == 0 || byteLength < sizeof(std::uint32_t))
                continue;
            const std::uint32_t value = *xcb_res_client_id_value_value(ids.data);
            // Zero and values beyond the qint32 range leave the entry empty.
            if (value > 0 && value <= std::uint32_t(std::numeric_limits<qint32>::max()))
                pids[index] = qint32(value);
        }
    }
}

} // namespace glimpsehold
