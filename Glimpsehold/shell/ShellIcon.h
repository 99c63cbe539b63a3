#pragma once

#include <QIcon>

/// The app's icon where the shell shows it.
namespace glimpsehold::ShellIcon {

/// The "camera.viewfinder" symbol, drawn light for the desktop's dark top bar.
[[nodiscard]] QIcon menuBarIcon();

} // namespace glimpsehold::ShellIcon
