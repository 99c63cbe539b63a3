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

/// The tray's content size for `itemCount` Inbox captures: the wanted width
/// held to 380…720, at most two rows of tiles, with the notch (0 without one)
/// above and `extraFooterHeight` for the trash confirmation and messages.
[[nodiscard]] QSizeF fittedSize(int itemCount, qreal width, qreal notchHeight, qreal extraFooterHeight);

} // namespace TrayStyle

} // namespace glimpsehold
