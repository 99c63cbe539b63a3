/*
 * Tests a point against the tray's shape in order of cost: the notch, the frame's rectangle, then
 * the curved outline.
 */
#include "tray/TrayHoverRegion.h"

#include "services/tray/TrayPanelFrames.h"
#include "looks/TraySilhouette.h"

#include <QPainterPath>

namespace glimpsehold::TrayHoverRegion {

bool contains(const QPointF &point, const QRectF &frame, const std::optional<QRectF> &notch)
{
    if (notch && point.x() >= notch->left() && point.x() <= notch->right() && point.y() >= notch->top()
        && point.y() <= notch->bottom())
        return true;
    if (!holds(frame, point))
        return false;
    // The rectangle test is the common answer; the outline only near its curves.
    const QSizeF notchSize = notch ? notch->size() : QSizeF(0, 0);
    QPainterPath outline = TraySilhouette{notchSize}.path(QRectF(QPointF(0, 0), frame.size()));
    // With this rule overlapping parts of the outline count as inside and do not cancel out into
    // holes.
    outline.setFillRule(Qt::WindingFill);
    // The outline is built at the origin, so the point is shifted: (110, 25) in a frame at (100,
    // 20) is tested as (10, 5).
    return outline.contains(point - frame.topLeft());
}

} // namespace glimpsehold::TrayHoverRegion
