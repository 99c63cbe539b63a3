#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QRectF>
#include <QStringView>

class QPainter;
class QWidget;

namespace glimpsehold {

/// Every colour, text style and symbol the capture chooser and the selection
/// overlay draw with, in one place. The chooser follows the colour theme and
/// the window's light or dark look; the overlay's colours are its own.
namespace CaptureLooks {

enum class Color {
    // the chooser, which follows the theme and the window's light or dark look
    panel,          // the card
    panelBorder,    // its hairline
    text,           // titles and key letters
    secondaryText,  // the hint line
    keyBadge,       // behind each key letter
    divider,        // above the hint line
    // the overlay's own, the same in every theme
    areaDim,         // over everything while an area is dragged
    windowDim,       // over everything while a window is picked
    selectionBorder, // around the dragged area
    windowHighlight, // over the window under the pointer
    windowBorder,    // around it
    sizeLabelText,
    sizeLabelBackground,
};

enum class Text { headline, body, keyLetter, caption, sizeLabel };

[[nodiscard]] QColor color(Color color, const QWidget &widget);
[[nodiscard]] QFont font(Text text);
/// A mode's symbol as an icon, for menus.
[[nodiscard]] QIcon symbol(QStringView name);
/// Paints a mode's symbol ("macwindow", …) fitted into `frame` in `color`.
void paintSymbol(QPainter &painter, const QRectF &frame, QStringView name, const QColor &color);

} // namespace CaptureLooks
} // namespace glimpsehold
