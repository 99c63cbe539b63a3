/*
 * Lays the theme cards out in a grid and supplies their texts and preview colours. cardFrames and
 * height both take their columns from columnCount, so they agree only when given the same width,
 * card count and card height. A theme without a palette is previewed in the desktop's own colours.
 */
#include "models/ThemePickerRules.h"

#include "models/SystemColors.h"

#include <algorithm>
#include <cmath>

namespace glimpsehold::ThemePickerRules {

int columnCount(double width)
{
    // Adding one gap to the width lets every column cost 150: a width of 440 gives 3 columns, 439
    // gives 2.
    return std::max(1, int(std::floor((width + spacing) / (minimumColumnWidth + spacing))));
}

QList<QRectF> cardFrames(double width, int cardCount, double cardHeight)
{
    const int columns = columnCount(width);
    // Columns share the leftover width: 500 gives 3 columns of 160. The lower bound keeps a very
    // small width from producing negative frames.
    const double columnWidth = std::max(0.0, (width - spacing * (columns - 1)) / columns);
    QList<QRectF> frames;
    frames.reserve(cardCount);
    for (int index = 0; index < cardCount; ++index) {
        const int row = index / columns;
        const int column = index % columns;
        frames << QRectF(column * (columnWidth + spacing), verticalPadding + row * (cardHeight + spacing), columnWidth,
                         cardHeight);
    }
    return frames;
}

double height(double width, int cardCount, double cardHeight)
{
    const int columns = columnCount(width);
    // Rounds up so a partly filled row counts: 7 cards in 3 columns take 3 rows.
    const int rows = (cardCount + columns - 1) / columns;
    const double cards = rows > 0 ? rows * cardHeight + (rows - 1) * spacing : 0;
    return cards + 2 * verticalPadding;
}

PreviewColors previewColors(AppTheme theme)
{
    const std::optional<ThemePalette> colours = palette(theme);
    if (!colours)
        return {SystemColors::windowBackground(), SystemColors::controlBackground(), SystemColors::accent(),
                SystemColors::label()};
    return {themeHexColor(colours->canvas), themeHexColor(colours->surface), themeHexColor(colours->accent),
            themeHexColor(colours->text)};
}

QString note(AppTheme theme)
{
    const std::optional<ThemePalette> colours = palette(theme);
    if (!colours)
        return u"System, Light or Dark"_qs;
    return colours->isDark ? u"Dark"_qs : u"Light"_qs;
}

QString accessibleName(AppTheme theme)
{
    return title(theme) + u" theme"_qs;
}

QString helpText(AppTheme theme)
{
    return u"Apply "_qs + title(theme) + u" to all Glimpsehold windows"_qs;
}

QString accessibleValue(bool selected)
{
    return selected ? u"Selected"_qs : u"Not selected"_qs;
}

} // namespace glimpsehold::ThemePickerRules
