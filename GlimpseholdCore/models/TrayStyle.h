#pragma once

#include "models/Animation.h"

#include <QSizeF>

namespace glimpsehold {

namespace TrayStyle {

/// The tray's springs; Animations::spring() plays them.
inline constexpr Spring editorMotion{0.34, 0.86};
inline constexpr Spring itemMotion{0.28, 0.88};

/// How wide the open tray, and the inline form in it, may be.
inline constexpr qreal minimumWidth = 380;
inline constexpr qreal maximumWidth = 720;
/// The space between a notch and what hangs below it.
inline constexpr qreal notchGap = 8;
/// The tallest the tray's body grows below a notch, the gap included.
inline constexpr qreal maximumBodyHeight = 428;

/// How much narrower the content is below a notch, hardware or drawn: 12
/// points on each side, which the outline's ears take.
inline constexpr qreal notchSideInset = 24;

/// How many tiles fit side by side in a grid `contentWidth` wide (the tray's
/// width less the notch's inset): tiles of at least 132 points, 8 apart,
/// inside 12 points on each side; at least one.
[[nodiscard]] int columnCount(qreal contentWidth);

/// The tray's content size for `itemCount` Inbox captures: the wanted width
/// held to 380…720, at most two rows of tiles, with the notch (0 without one)
/// above and `extraFooterHeight` for the trash confirmation and messages.
[[nodiscard]] QSizeF fittedSize(int itemCount, qreal width, qreal notchHeight, qreal extraFooterHeight);
/// The same for a tray below the drawn notch, which hangs above the header
/// rather than beside it: the plain tray's height, but the notch's narrower
/// grid, so the rows counted are the rows the grid lays out.
[[nodiscard]] QSizeF fittedBelowDrawnNotch(int itemCount, qreal width, qreal extraFooterHeight);

} // namespace TrayStyle

} // namespace glimpsehold
