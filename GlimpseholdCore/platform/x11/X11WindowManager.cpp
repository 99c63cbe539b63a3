/*
 * Finds the window manager's name through the check window its root property points to, and for
 * Openbox alone replaces one window's type list over Qt's own connection. Nothing is kept here
 * between calls, so each call of either function asks for the name again.
 */
#include "platform/x11/X11WindowManager.h"

#include "platform/x11/X11Connection.h"

#include <array>

namespace glimpsehold::X11WindowManager {

QString name()
{
    X11Connection &x = X11Connection::shared();
    const std::optional<xcb_window_t> check = x.rootWindowProperty("_NET_SUPPORTING_WM_CHECK");
    if (!check)
        return {};
    const std::optional<QByteArray> bytes = x.property(*check, "_NET_WM_NAME", x.atom("UTF8_STRING"));
    return bytes ? QString::fromUtf8(*bytes) : QString();
}

void offerNoMinimiseOrMaximise(std::uint32_t window)
{
    xcb_connection_t *c = X11Connection::qtConnection();
    if (!c || window == XCB_WINDOW_NONE || name() != u"Openbox")
        return;
    X11Connection &x = X11Connection::shared();
    const std::array<xcb_atom_t, 2> types{x.atom("_NET_WM_WINDOW_TYPE_TOOLBAR"), x.atom("_NET_WM_WINDOW_TYPE_UTILITY")};
    // Qt's own connection: the type is written before Qt maps the window.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, x.atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32,
                        std::uint32_t(types.size()), types.data());
    // xcb only queues the change; the flush sends it now instead of with some later request.
    xcb_flush(c);
}

} // namespace glimpsehold::X11WindowManager
