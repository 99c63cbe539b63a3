#pragma once

#include <QString>

#include <cstdint>

namespace glimpsehold::X11WindowManager {

/// The running window manager's name (_NET_WM_NAME of the window that
/// _NET_SUPPORTING_WM_CHECK names): "Openbox", "Xfwm4", "Mutter (Muffin)"…;
/// empty without one, or off X11.
[[nodiscard]] QString name();

/// Makes the X window `window` of ours, not yet mapped, a utility window the
/// window manager offers neither minimise nor maximise for where its window
/// type can say so. Openbox ignores the Motif hints for these two and drops
/// them only for toolbars, reading the first window type it knows: there the
/// types become toolbar, then utility. Other window managers keep the
/// utility type and read the Motif hints Qt writes from the window flags.
/// Nothing off X11.
void offerNoMinimiseOrMaximise(std::uint32_t window);

} // namespace glimpsehold::X11WindowManager
