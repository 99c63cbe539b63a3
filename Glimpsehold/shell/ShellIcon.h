#pragma once

#include <QIcon>

/// The app's icons where the shell shows them.
namespace glimpsehold::ShellIcon {

/// The "camera.viewfinder" symbol for the desktop's tray, white on the brand
/// mark's tile, so it reads on light and dark panels alike.
[[nodiscard]] QIcon menuBarIcon();

/// The brand mark, the one drawing for every window and the desktop entry.
[[nodiscard]] QIcon applicationIcon();

} // namespace glimpsehold::ShellIcon
