/*
 * Keeps a rectangle on the displays. frame() finds the display a saved rectangle overlaps most and
 * uses clamp() to bring it inside; one that is missing, empty or too far off gives way to the
 * lower right corner of the first display.
 */
#include "services/tray/TrayPlacement.h"

#include <algorithm>

namespace glimpsehold::TrayPlacement {

bool containsRect(const QRectF &outer, const QRectF &inner)
{
    const QRectF o = outer.normalized();
    const QRectF i = inner.normalized();
    return i.left() >= o.left() && i.right() <= o.right() && i.top() >= o.top() && i.bottom() <= o.bottom();
}

QRectF clamp(const QRectF &rect, const QRectF &bounds)
{
    const QRectF r = rect.normalized();
    const QRectF b = bounds.normalized();
    // The size is cut first, so the far limits below cannot fall before the near edges. A width of
    // 480 at 1700 within 0 to 1920 moves to 1440.
    const qreal width = std::min(r.width(), b.width());
    const qreal height = std::min(r.height(), b.height());
    const qreal x = std::min(b.right() - width, std::max(r.left(), b.left()));
    const qreal y = std::min(b.bottom() - height, std::max(r.top(), b.top()));
    return {x, y, width, height};
}

namespace {
qreal overlapArea(const QRectF &a, const QRectF &b)
{
    const QRectF meet = a.normalized().intersected(b.normalized());
    return meet.isValid() ? meet.width() * meet.height() : 0.0;
}
} // namespace

QRectF frame(const std::optional<QRectF> &saved, const QSizeF &size, const QList<QRectF> &visibleFrames, qreal margin)
{
    if (saved && saved->normalized().width() > 0 && saved->normalized().height() > 0 && !visibleFrames.isEmpty()) {
        const QRectF wanted = saved->normalized();
        qsizetype best = 0;
        qreal bestOverlap = -1;
        for (qsizetype i = 0; i < visibleFrames.size(); ++i) {
            const qreal overlap = overlapArea(visibleFrames[i], wanted);
            if (overlap > bestOverlap) { // ties keep the earlier display
                best = i;
                bestOverlap = overlap;
            }
        }
        // One display must hold a quarter by itself; overlaps are not added up. For 480 × 280 that
        // is 33600, a strip 120 wide at full height.
        if (bestOverlap >= 0.25 * wanted.width() * wanted.height())
            return clamp(wanted, visibleFrames[best]);
    }
    if (visibleFrames.isEmpty())
        return {0, 0, size.width(), size.height()};
    const QRectF first = visibleFrames.first().normalized();
    const QRectF corner(first.right() - size.width() - margin, first.bottom() - size.height() - margin, size.width(),
                        size.height());
    // On a display smaller than size plus margin the corner would start outside it.
    return clamp(corner, first);
}

} // namespace glimpsehold::TrayPlacement
