#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QStringView>

class QLabel;
class QPainter;
class QWidget;

namespace glimpsehold {

/// What the dark tray surfaces (tray views and notices) paint with besides
/// the fixed TrayColors.
namespace TrayLook {

/// The selected theme's accent as it reads on the dark tray; read on every
/// paint, so a theme change shows at the next repaint.
[[nodiscard]] QColor accent();
/// Black or white, whichever reads better on the accent.
[[nodiscard]] QColor onAccent();
/// A line of text in `font` and `color`, for the tray's forms.
[[nodiscard]] QLabel *label(const QString &text, const QFont &font, const QColor &color, QWidget *parent);
/// A symbol of the shared look-up, `side` pixels square, centred on `center`.
void paintSymbol(QPainter &painter, QPointF center, qreal side, QStringView symbol, const QColor &color);

} // namespace TrayLook

} // namespace glimpsehold
