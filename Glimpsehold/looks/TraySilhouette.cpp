#include "looks/TraySilhouette.h"

#include <algorithm>
#include <cmath>

namespace glimpsehold {

qreal TraySilhouette::freeCornerRadius(const QSizeF &size)
{
    return std::min(std::min(size.width(), size.height()) * 0.32, 27.0);
}

qreal TraySilhouette::earRadius(qreal height)
{
    return std::min(height * 0.25, 12.0);
}

qreal TraySilhouette::bottomRadius(qreal height)
{
    return std::min(height / 3, 26.0);
}

QPainterPath TraySilhouette::path(const QRectF &rect) const
{
    QPainterPath path;
    if (!(notchSize.height() > 0)) {
        // Qt draws circular corners; the continuous curve of the design is
        // close enough at these radii.
        const qreal radius = freeCornerRadius(rect.size());
        path.addRoundedRect(rect, radius, radius);
        return path;
    }
    const qreal e = earRadius(rect.height());
    const qreal r = bottomRadius(rect.height());
    const qreal left = rect.left();
    const qreal right = rect.right();
    const qreal top = rect.top();
    const qreal bottom = rect.bottom();
    path.moveTo(left, top);
    path.lineTo(right, top);
    path.quadTo(right - e, top, right - e, top + e);
    path.lineTo(right - e, bottom - r);
    path.quadTo(right - e, bottom, right - e - r, bottom);
    path.lineTo(left + e + r, bottom);
    path.quadTo(left + e, bottom, left + e, bottom - r);
    path.lineTo(left + e, top + e);
    path.quadTo(left + e, top, left, top);
    path.closeSubpath();
    return path;
}

QPointF TraySilhouette::cornerMarkCentre(const QRectF &rect, qreal side, qreal padding) const
{
    // How far the rounded corner cuts in along the diagonal: a circle's arc
    // standing free, the quadratic curve of path() below a notch.
    const bool notched = notchSize.height() > 0;
    const qreal right = notched ? rect.right() - earRadius(rect.height()) : rect.right();
    const qreal cut = notched ? bottomRadius(rect.height()) / 4
                              : freeCornerRadius(rect.size()) * (1 - 1 / std::sqrt(2.0));
    const qreal inset = cut + padding + side / 2;
    return {right - inset, rect.bottom() - inset};
}

} // namespace glimpsehold
