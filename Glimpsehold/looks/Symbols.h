#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>
#include <QStringView>

class QPainter;

namespace glimpsehold {

/// The small monochrome pictures views name by symbol ("moon",
/// "rectangle.dashed", …). Each symbol has a freedesktop icon name; the desktop's
/// icon theme draws it when it has that icon, our own drawing otherwise. Both
/// kinds are single-colour, so they are painted in the colour the view asks for.
namespace Symbols {

/// The freedesktop icon name standing in for a symbol; empty when the symbol
/// is ours alone ("app.dashed") or unknown.
[[nodiscard]] QString freedesktopName(QStringView symbol);

/// The theme's icon, else our own; a null icon for an unknown symbol.
[[nodiscard]] QIcon icon(QStringView symbol);

/// The symbol fitted into a square of `side` pixels, in `color`.
[[nodiscard]] QPixmap pixmap(QStringView symbol, int side, const QColor &color, qreal devicePixelRatio = 1);

/// Paints the symbol fitted into `frame`, centred, in `color`. False, drawing
/// nothing, for an unknown symbol.
bool paint(QPainter &painter, const QRectF &frame, QStringView symbol, const QColor &color);

} // namespace Symbols
} // namespace glimpsehold
