/*
 * Stateless arithmetic that moves points and rectangles between logical units, pixels and
 * differing origins. Far edges are computed as origin plus extent throughout.
 */
#include "services/capture/ScreenGeometry.h"

#include <algorithm>
#include <cmath>

namespace glimpsehold::ScreenGeometry {

std::pair<int, int> pixelSize(const QRectF &rect, qreal scale)
{
    // std::round rounds halves away from zero, as the size label promises.
    return {int(std::round(rect.width() * scale)), int(std::round(rect.height() * scale))};
}

QRectF local(const QRectF &rect, const QRectF &displayBounds)
{
    return rect.translated(-displayBounds.left(), -displayBounds.top());
}

QRectF pixelAligned(const QRectF &rect, qreal scale)
{
    // Written as a negation so that NaN is caught along with zero and negative scales, before the
    // divisions below.
    if (!(scale > 0))
        return rect;
    const qreal x = std::floor(rect.left() * scale) / scale;
    const qreal y = std::floor(rect.top() * scale) / scale;
    // The far edges are rounded, not the size: at scale 2, left 10.25 and width 5 give edges 10
    // and 15.5, so the width grows to 5.5.
    const qreal right = std::ceil((rect.left() + rect.width()) * scale) / scale;
    const qreal bottom = std::ceil((rect.top() + rect.height()) * scale) / scale;
    return {x, y, right - x, bottom - y};
}

QRectF flip(const QRectF &rect, qreal primaryScreenHeight)
{
    // The far edge becomes the new top: with height 1000, top 100 and height 50 give 850, and
    // flipping that gives 100 again.
    return {rect.left(), primaryScreenHeight - (rect.top() + rect.height()), rect.width(), rect.height()};
}

QPointF flip(const QPointF &point, qreal primaryScreenHeight)
{
    return {point.x(), primaryScreenHeight - point.y()};
}

QRectF rect(const QPointF &from, const QPointF &to)
{
    return {std::min(from.x(), to.x()), std::min(from.y(), to.y()), std::abs(from.x() - to.x()),
            std::abs(from.y() - to.y())};
}

QPointF clamp(const QPointF &point, const QRectF &rect)
{
    const qreal maxX = rect.left() + rect.width();
    const qreal maxY = rect.top() + rect.height();
    // The upper limit is applied last, so it wins if the rectangle has a negative extent, a case
    // std::clamp leaves undefined.
    return {std::min(std::max(point.x(), rect.left()), maxX), std::min(std::max(point.y(), rect.top()), maxY)};
}

} // namespace glimpsehold::ScreenGeometry
