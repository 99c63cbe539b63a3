/*
 * Asks the server who owns the compositing selection of screen 0; a closed connection, a failed
 * request and a missing owner all read as inactive.
 */
#include "platform/X11Compositing.h"

namespace glimpsehold::X11Compositing {

bool isActive(X11Connection &connection)
{
    if (!connection.isOpen())
        return false;
    xcb_connection_t *x = connection.get();
    X11Reply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(x, xcb_get_selection_owner(x, connection.atom("_NET_WM_CM_S0")), X11Error()));
    return owner && owner->owner != XCB_WINDOW_NONE;
}

} // namespace glimpsehold::X11Compositing
