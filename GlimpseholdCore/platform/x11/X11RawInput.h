#pragma once

#include <QLoggingCategory>

#include <cstdint>
#include <optional>

struct xcb_connection_t;

namespace glimpsehold::X11RawInput {

/// The XInput extension's opcode, when the server's XInput reports raw events
/// to every client that selected them, whoever holds a grab (2.1 on; a
/// client that announces 2.0 misses them during grabs). Otherwise none, and
/// `log` warns that `unseen` goes unseen.
[[nodiscard]] std::optional<std::uint8_t> opcode(xcb_connection_t *connection, const QLoggingCategory &log,
                                                 const char *unseen);

} // namespace glimpsehold::X11RawInput
