/*
 * Reads the button state from the X server with one blocking round trip per call and translates it
 * to Qt's flags.
 */
#include "platform/X11PointerButtons.h"

#include "platform/X11Connection.h"

namespace glimpsehold::X11PointerButtons {

Qt::MouseButtons pressed()
{
    X11Connection &x11 = X11Connection::shared();
    if (!x11.isOpen())
        return Qt::NoButton;
    const X11Reply<xcb_query_pointer_reply_t> reply(
        xcb_query_pointer_reply(x11.get(), xcb_query_pointer(x11.get(), x11.root()), X11Error()));
    if (!reply)
        return Qt::NoButton;
    Qt::MouseButtons buttons;
    buttons.setFlag(Qt::LeftButton, reply->mask & XCB_BUTTON_MASK_1);
    // X counts the middle button as 2 and the right as 3: buttons 1 and 3 held give Left and
    // Right.
    buttons.setFlag(Qt::MiddleButton, reply->mask & XCB_BUTTON_MASK_2);
    buttons.setFlag(Qt::RightButton, reply->mask & XCB_BUTTON_MASK_3);
    return buttons;
}

} // namespace glimpsehold::X11PointerButtons
