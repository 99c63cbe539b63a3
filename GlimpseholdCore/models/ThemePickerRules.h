#pragma once

#include "models/AppTheme.h"
#include "models/DynamicColor.h"

#include <QList>
#include <QRectF>
#include <QString>

namespace glimpsehold {

/// The theme picker's grid and what each card says and shows, without widgets.
namespace ThemePickerRules {

inline constexpr double minimumColumnWidth = 140;
inline constexpr double spacing = 10;         // between columns and between rows
inline constexpr double verticalPadding = 6;  // above and below the grid

/// As many columns of at least 140 as fit with 10 between them, at least one.
[[nodiscard]] int columnCount(double width);
/// Every card's frame, left to right and top to bottom, below the top padding.
[[nodiscard]] QList<QRectF> cardFrames(double width, int cardCount, double cardHeight);
/// The grid's height with its padding.
[[nodiscard]] double height(double width, int cardCount, double cardHeight);

/// The four colours of a theme's miniature window.
struct PreviewColors {
    DynamicColor background;
    DynamicColor cards;
    DynamicColor sideBar;
    DynamicColor titleLine;
    friend bool operator==(const PreviewColors &, const PreviewColors &) = default;
};
/// A palette's canvas, surface, accent and text; the desktop's own colours
/// for native, which therefore follow the light or dark look.
[[nodiscard]] PreviewColors previewColors(AppTheme theme);

/// "System, Light or Dark" for native, else "Dark" or "Light" by the palette.
[[nodiscard]] QString note(AppTheme theme);
/// "Paper theme".
[[nodiscard]] QString accessibleName(AppTheme theme);
/// "Apply Paper to all Glimpsehold windows".
[[nodiscard]] QString helpText(AppTheme theme);
/// "Selected" or "Not selected": what a screen reader says of a card.
[[nodiscard]] QString accessibleValue(bool selected);

} // namespace ThemePickerRules
} // namespace glimpsehold
