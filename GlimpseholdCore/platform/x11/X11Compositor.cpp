/*
 * Finds a compositing manager by asking the X server who owns the selection named after the
 * connection's screen; a closed connection, a failed reply and a missing owner all count as none.
 */
#include "platform/x11/X11Compositor.h"

#include "platform/x11/X11Connection.h"

namespace glimpsehold::X11Compositor {

bool isRunning(X11Connection &connection)
{
    if (!connection.isOpen())
        return false;
    int screenNumber = 0;
    // The selection name needs the screen's index, so roots are counted until ours turns up: the
    // second root gives _NET_WM_CM_S1.
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(connection.get())); it.rem > 0; xcb_screen_next(&it)) {
        if (it.data->root == connection.root())
            break;
        ++screenNumber;
    }
    const QByteArray selection = "_NET_WM_CM_S" + QByteArray::number(screenNumber);
    const xcb_atom_t atom = connection.atom(selection.constData());
    if (atom == XCB_ATOM_NONE)
        return false;
    const X11Reply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(connection.get(), xcb_get_selection_owner(connection.get(), atom), nullptr));
    return owner && owner->owner != XCB_WINDOW_NONE;
}

bool isRunningOnQtDisplay()
{
    return isRunning(X11Connection::shared());
}

} // namespace glimpsehold::X11Compositor
