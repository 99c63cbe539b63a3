#pragma once

#include <QPointF>
#include <QRectF>

#include <utility>

namespace glimpsehold::ScreenGeometry {

// Coordinates in the app are Qt's global logical coordinates: origin at the
// top left of the primary screen, y downward, in points (device-independent
// pixels). That is the display space the window list, display bounds and
// capture targets use. The y-up "screen space" of other desktops appears only
// through flip(), kept for values that come from there.

/// Width and height in pixels of a rectangle at `scale`, each rounded to the
/// nearest integer with halves away from zero (10.25 points at 2 → 21).
[[nodiscard]] std::pair<int, int> pixelSize(const QRectF &rect, qreal scale);

/// The rectangle relative to the top-left corner of `displayBounds`.
[[nodiscard]] QRectF local(const QRectF &rect, const QRectF &displayBounds);

/// The rectangle grown outwards to whole pixels at `scale`, so a capture never
/// cuts a pixel in half; unchanged when the scale is not positive.
[[nodiscard]] QRectF pixelAligned(const QRectF &rect, qreal scale);

/// (x, H − maxY, width, height): converts between a y-up and a y-down space
/// that share the primary screen of height H. Its own inverse.
[[nodiscard]] QRectF flip(const QRectF &rect, qreal primaryScreenHeight);
/// (x, H − y).
[[nodiscard]] QPointF flip(const QPointF &point, qreal primaryScreenHeight);

/// The rectangle two points span, whatever their order.
[[nodiscard]] QRectF rect(const QPointF &from, const QPointF &to);

/// The point with each coordinate limited to the rectangle's edges, both
/// edges included.
[[nodiscard]] QPointF clamp(const QPointF &point, const QRectF &rect);

} // namespace glimpsehold::ScreenGeometry
