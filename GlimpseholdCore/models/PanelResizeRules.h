#pragma once

#include "models/Duration.h"

#include <QString>

#include <optional>

namespace glimpsehold {

/// The arithmetic of the strip that resizes a side panel (the library
/// window's inspector): widths, the drag, the collapse and the keyboard
/// steps, apart from any widget. Widths are in device-independent pixels.
namespace PanelResizeRules {

inline constexpr double minimumWidth = 240;
inline constexpr double maximumWidth = 480;
inline constexpr double defaultWidth = 300;
/// A drag released with the unclamped width below this hides the panel.
inline constexpr double collapseThreshold = 160;
/// What one accessibility increment or decrement changes.
inline constexpr double accessibilityStep = 20;
/// How long the pointer rests on the strip before its line shows.
inline constexpr Duration hoverDelay{250};
/// A press becomes a drag once it has moved this far.
inline constexpr int dragStartDistance = 1;

/// The strip takes `layoutWidth` of the row and reaches `overlap` over each
/// neighbour, so its hit area is `hitWidth` wide.
inline constexpr int layoutWidth = 6;
inline constexpr int overlap = 2;
inline constexpr int hitWidth = layoutWidth + 2 * overlap;
/// The line shown on hover and while dragging: its width, its distance from
/// the top and bottom, and its opacity.
inline constexpr double lineWidth = 2;
inline constexpr double lineInset = 8;
inline constexpr double lineOpacity = 0.85;
inline constexpr Duration lineFade{150};

/// `width` kept within 240…480.
[[nodiscard]] double clamped(double width);
/// The width a panel is drawn at: `stored` kept within 240…480; a value that
/// is no number at all (NaN, an infinity) shows the default. Only for
/// display: the stored value stays as it is.
[[nodiscard]] double shownWidth(double stored);

/// The unclamped width `translation` pixels of horizontal pointer movement
/// (positive to the right) make of `start`: a panel on the trailing side of
/// the strip widens as the pointer moves towards the leading side.
[[nodiscard]] double draggedWidth(double start, double translation, bool panelOnTrailingEdge);
/// What a drag writes at every movement: the dragged width within bounds.
[[nodiscard]] double widthWhileDragging(double start, double translation, bool panelOnTrailingEdge);
/// Whether a drag released at the unclamped `finalWidth` hides the panel.
[[nodiscard]] bool collapses(double finalWidth);

/// One accessibility step up or down from the width shown, within bounds.
[[nodiscard]] double steppedWidth(double shown, bool increment);
/// "300 points": the width shown, its fraction dropped.
[[nodiscard]] QString accessibleValue(double stored);

[[nodiscard]] QString accessibleName();
[[nodiscard]] QString toolTip();

} // namespace PanelResizeRules
} // namespace glimpsehold
