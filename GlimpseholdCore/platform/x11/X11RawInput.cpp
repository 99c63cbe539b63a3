/*
 * Decides whether raw input events can be relied on: it asks for the extension first, then
 * negotiates the version, and logs a warning on either failure.
 */
#include "platform/x11/X11RawInput.h"

#include "platform/x11/X11Connection.h"

#include <xcb/xinput.h>

namespace glimpsehold::X11RawInput {

std::optional<std::uint8_t> opcode(xcb_connection_t *connection, const QLoggingCategory &log, const char *unseen)
{
    const xcb_query_extension_reply_t *extension = xcb_get_extension_data(connection, &xcb_input_id);
    if (!extension || !extension->present) {
        qCWarning(log, "the X server has no XInput extension: %s go unseen", unseen);
        return std::nullopt;
    }
    const X11Reply<xcb_input_xi_query_version_reply_t> version(
        xcb_input_xi_query_version_reply(connection, xcb_input_xi_query_version(connection, 2, 2), X11Error()));
    // The query also announces this client as 2.2. An answer of 1.x or 2.0 fails here; 2.1, 2.2
    // and 3.0 pass.
    if (!version || version->major_version < 2 || (version->major_version == 2 && version->minor_version < 1)) {
        qCWarning(log, "the X server has no XInput 2.1: %s go unseen", unseen);
        return std::nullopt;
    }
    return extension->major_opcode;
}

} // namespace glimpsehold::X11RawInput
