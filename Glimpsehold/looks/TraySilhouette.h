#pragma once

#include <QPainterPath>
#include <QRectF>
#include <QSizeF>

namespace glimpsehold {

/// The outline of a dark tray surface. Hanging from a notch, its top runs the
/// full width and curves in at two small ears, so it seems to grow out of the
/// notch; standing free it is a rounded rectangle.
struct TraySilhouette {
    QSizeF notchSize{0, 0};

    /// The outline over `rect`, in the widget's own coordinates.
    [[nodiscard]] QPainterPath path(const QRectF &rect) const;

    /// Where a mark `side` points square stands in the outline's bottom
    /// trailing corner, `padding` points clear of its rounded edge. Below a
    /// notch that corner lies inside the ears, short of the rect's own.
    [[nodiscard]] QPointF cornerMarkCentre(const QRectF &rect, qreal side, qreal padding) const;

    /// The radii it uses, so the outline can be checked without its curves.
    [[nodiscard]] static qreal freeCornerRadius(const QSizeF &size);
    [[nodiscard]] static qreal earRadius(qreal height);
    [[nodiscard]] static qreal bottomRadius(qreal height);
};

} // namespace glimpsehold
