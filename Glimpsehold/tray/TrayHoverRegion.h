#pragma once

#include <QPointF>
#include <QRectF>

#include <optional>

namespace glimpsehold::TrayHoverRegion {

/// Whether the pointer at `point` (global coordinates) is over a tray drawn in
/// `frame`: inside the notch (edges included), or inside the frame and its
/// outline, which is cut around a notch of that size.
[[nodiscard]] bool contains(const QPointF &point, const QRectF &frame, const std::optional<QRectF> &notch);

} // namespace glimpsehold::TrayHoverRegion
