/*
 * Stateless calculations behind the selection overlay: which window lies under the pointer,
 * whether a drag counts, what the size label says and where it sits, and which display a rectangle
 * belongs to. Results depend on the arguments alone; corner ordering and pixel rounding are left
 * to ScreenGeometry.
 */
#include "services/capture/OverlayGeometry.h"

#include "services/capture/ScreenGeometry.h"

namespace glimpsehold::OverlayGeometry {

namespace {

// QRectF::contains() would count the right and bottom edges too, and a point on the border between
// two abutting frames would then lie in both.
bool holds(const QRectF &frame, const QPointF &point)
{
    return point.x() >= frame.left() && point.x() < frame.left() + frame.width() && point.y() >= frame.top()
        && point.y() < frame.top() + frame.height();
}

} // namespace

std::optional<WindowCandidate> hoveredCandidate(const QList<WindowCandidate> &candidates, const QPointF &point)
{
    for (const WindowCandidate &candidate : candidates) {
        if (holds(candidate.frame, point))
            return candidate;
    }
    return std::nullopt;
}

std::optional<QRectF> acceptedArea(const QPointF &start, const QPointF &end)
{
    const QRectF area = ScreenGeometry::rect(start, end);
    if (area.width() < minimumAreaSide || area.height() < minimumAreaSide)
        return std::nullopt;
    return area;
}

QString sizeLabelText(const QRectF &rect, qreal scale)
{
    const auto [width, height] = ScreenGeometry::pixelSize(rect, scale);
    return u"%1 × %2"_qs.arg(width).arg(height);
}

QRectF sizeLabelFrame(const QRectF &selection, const QSizeF &textSize, qreal viewHeight)
{
    constexpr qreal gap = 4;
    const QSizeF size(textSize.width() + 10, textSize.height() + 4);
    const qreal selectionBottom = selection.top() + selection.height();
    qreal top = selectionBottom + gap;
    // In a view 800 high, a label 20 high under a selection ending at 780 would reach 804, past
    // 796, so its top moves to 756.
    if (top + size.height() > viewHeight - gap)
        top = selectionBottom - gap - size.height();
    return {QPointF(selection.left(), top), size};
}

std::optional<std::uint32_t> displayWithLargestOverlap(const QRectF &frame, const QList<ScreenArea> &screens)
{
    const ScreenArea *best = nullptr;
    // Starts below zero so that an overlap of 0 still wins once: a frame off every screen gets the
    // first screen's number.
    qreal bestArea = -1;
    for (const ScreenArea &screen : screens) {
        const QRectF overlap = frame.intersected(screen.frame);
        const qreal area = overlap.isEmpty() ? 0 : overlap.width() * overlap.height();
        if (area > bestArea) {
            best = &screen;
            bestArea = area;
        }
    }
    return best ? best->displayID : std::nullopt;
}

} // namespace glimpsehold::OverlayGeometry
