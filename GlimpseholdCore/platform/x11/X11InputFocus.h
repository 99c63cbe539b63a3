#pragma once

#include <cstdint>

namespace glimpsehold::X11InputFocus {

/// Hands the keyboard back to the window manager when the X window `window`
/// holds it (it then focuses the window it last gave the keyboard to; without
/// a window manager, the keyboard follows the pointer). Nothing off X11.
void giveUp(std::uint32_t window);

} // namespace glimpsehold::X11InputFocus
