/*
 * Imitates a blurred shadow by stacking translucent rounded outlines, painted from the widest
 * inward.
 */
#include "library/SoftShadow.h"

#include <QPainter>
#include <QPainterPath>

namespace glimpsehold::SoftShadow {

void paint(QPainter &painter, const QRectF &frame, qreal radius, const QColor &color, qreal spread, int layers)
{
    QColor layer = color;
    layer.setAlphaF(float(color.alphaF() / layers));
    for (int step = layers; step >= 1; --step) {
        // With spread 6 and 3 layers the outlines reach 6, 4 and 2 beyond the frame.
        const qreal out = spread * step / layers;
        QPainterPath outline;
        outline.addRoundedRect(frame.adjusted(-out, -out, out, out), radius + out, radius + out);
        painter.fillPath(outline, layer);
    }
}

} // namespace glimpsehold::SoftShadow
