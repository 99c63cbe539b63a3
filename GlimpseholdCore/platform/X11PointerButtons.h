#pragma once

#include <Qt>

namespace glimpsehold::X11PointerButtons {

/// The mouse buttons held down now, wherever the pointer is (Qt sees only
/// presses in our own windows). None without an X server.
[[nodiscard]] Qt::MouseButtons pressed();

} // namespace glimpsehold::X11PointerButtons
