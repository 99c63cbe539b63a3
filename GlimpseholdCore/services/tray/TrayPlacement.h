#pragma once

#include <QList>
#include <QRectF>
#include <QSizeF>

#include <optional>

namespace glimpsehold::TrayPlacement {

// Global logical coordinates, y down. Rectangles are read normalised, and an
// edge on the bound's edge counts as inside.

/// Whether `inner` lies wholly inside `outer`, edges included; unlike
/// QRectF::contains, a rectangle without width or height can lie inside.
[[nodiscard]] bool containsRect(const QRectF &outer, const QRectF &inner);

/// `rect` moved, and shrunk only where it is larger, so that it lies inside `bounds`.
[[nodiscard]] QRectF clamp(const QRectF &rect, const QRectF &bounds);

/// Where the floating island goes: the saved frame on the display that holds
/// most of it, when that display holds at least a quarter of it; else the
/// bottom-right corner of the first display's visible area, `margin` in.
[[nodiscard]] QRectF frame(const std::optional<QRectF> &saved, const QSizeF &size, const QList<QRectF> &visibleFrames,
                           qreal margin);

} // namespace glimpsehold::TrayPlacement
