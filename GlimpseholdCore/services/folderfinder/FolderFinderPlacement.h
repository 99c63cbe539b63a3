#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

/// Where the folder finder's panel stands. Screen coordinates, y growing
/// downward.
namespace glimpsehold::FolderFinderPlacement {

/// The panel; its card hangs from the top, inset on every side.
inline constexpr QSize panelSize{660, 498};
inline constexpr int cardInset = 30;
/// The card's top edge below the library window's top edge.
inline constexpr int belowWindowTop = 70;
/// Without the window: the card's top edge below the top of the visible
/// area, as a share of its height.
inline constexpr double belowScreenTop = 0.22;

/// The panel's top-left corner. With `anchorFrame` (the library window's
/// frame, title bar included) the card is centred on it, its top edge 70 px
/// below the window's; without, centred on `visibleFrame` (the screen without
/// panels and docks), 22 % of its height down. The panel is then pushed back
/// inside the visible frame; one smaller than the panel keeps the panel's top
/// and right edges inside.
[[nodiscard]] QPoint origin(const std::optional<QRect> &anchorFrame, const QRect &visibleFrame);

} // namespace glimpsehold::FolderFinderPlacement
