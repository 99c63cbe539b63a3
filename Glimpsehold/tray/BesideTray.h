#pragma once

class QWidget;

namespace glimpsehold::BesideTray {

/// Moves `window`, a top-level window not shown yet, where the tray panel
/// `panel` hides none of it: below or beside the panel, on its screen's free
/// area (TrayPanelFrames::besideOrigin). The panel stands above every managed
/// window, so a window opened under it would have its title bar hidden.
void place(QWidget &window, const QWidget &panel);

/// The same beside the open tray, when one is open: for the alerts of what the
/// user did in it (a failed drop import, a draft that could not be saved).
void placeBesideOpenTray(QWidget &window);

} // namespace glimpsehold::BesideTray
