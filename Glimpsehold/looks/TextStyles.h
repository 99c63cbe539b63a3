#pragma once

#include <QFont>

namespace glimpsehold {

/// The text styles views name (title 2, caption, …) with their sizes in
/// points on a 1:1 screen.
enum class TextStyle { largeTitle, title, title2, title3, headline, body, callout, subheadline, footnote, caption, caption2 };

namespace TextStyles {

/// The style's size in device-independent pixels (one point each).
[[nodiscard]] int pixelSize(TextStyle style);

/// The application font in the style's size and weight. Sizes are set in
/// pixels: a point size would grow text by a third at 96 dpi.
[[nodiscard]] QFont font(TextStyle style);
[[nodiscard]] QFont font(TextStyle style, const QFont &base);
/// The application font at `pixels` and `weight`, for the fixed sizes the
/// tray's surfaces draw in.
[[nodiscard]] QFont font(int pixels, QFont::Weight weight = QFont::Normal);

} // namespace TextStyles
} // namespace glimpsehold
