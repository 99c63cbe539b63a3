#pragma once

#include <QIcon>

/// The app's icon where the shell shows it.
namespace glimpsehold::ShellIcon {

/// "glimpsehold" from the icon theme (the run command installs it), else a
/// drawn viewfinder, so the tray item is never blank.
[[nodiscard]] QIcon menuBarIcon();

} // namespace glimpsehold::ShellIcon
