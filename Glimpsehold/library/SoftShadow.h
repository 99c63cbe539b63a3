#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

namespace glimpsehold::SoftShadow {

/// A soft shadow under a rounded frame without blurring: `layers` rounded
/// outlines widening up to `spread` beyond `frame`, each carrying an equal
/// share of `color`'s opacity, so the shadow is darkest where they overlap.
void paint(QPainter &painter, const QRectF &frame, qreal radius, const QColor &color, qreal spread, int layers);

} // namespace glimpsehold::SoftShadow
