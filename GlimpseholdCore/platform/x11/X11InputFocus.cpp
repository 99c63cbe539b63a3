#include "platform/x11/X11InputFocus.h"

#include "platform/x11/X11Connection.h"

namespace glimpsehold::X11InputFocus {

void giveUp(std::uint32_t window)
{
    // Qt's own connection, so this comes after every focus request Qt made.
    xcb_connection_t *c = X11Connection::qtConnection();
    if (!c || window == XCB_WINDOW_NONE)
        return;
    const X11Reply<xcb_get_input_focus_reply_t> focus(
        xcb_get_input_focus_reply(c, xcb_get_input_focus(c), X11Error()));
    if (!focus || focus->focus != window)
        return;
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_CURRENT_TIME);
    xcb_flush(c);
}

} // namespace glimpsehold::X11InputFocus
