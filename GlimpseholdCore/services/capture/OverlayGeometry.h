#pragma once

#include "services/capture/WindowCandidates.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <cstdint>
#include <optional>

namespace glimpsehold {

/// A screen as the capture flow compares them: its frame in global logical
/// coordinates and its display number, when it has one.
struct ScreenArea {
    QRectF frame;
    std::optional<std::uint32_t> displayID;
    friend bool operator==(const ScreenArea &, const ScreenArea &) = default;
};

/// The selection overlay's decisions, over plain values in Qt's y-down
/// coordinates (global logical points unless a function says local).
namespace OverlayGeometry {

/// A dragged area narrower or lower than this, in points, is a slip of the
/// hand: the overlay stays up for another drag.
inline constexpr qreal minimumAreaSide = 3;
/// Where the label's text sits inside its background.
inline constexpr QPointF sizeLabelTextOffset{5, 2};

/// The window under `point`: the first (front-most) candidate whose frame
/// holds it, the left and top edges in, the right and bottom edges out.
[[nodiscard]] std::optional<WindowCandidate> hoveredCandidate(const QList<WindowCandidate> &candidates,
                                                              const QPointF &point);

/// The rectangle a drag from `start` to `end` selects, or none when it is
/// smaller than 3 × 3 points.
[[nodiscard]] std::optional<QRectF> acceptedArea(const QPointF &start, const QPointF &end);

/// The size label's text: the rectangle's size in pixels at `scale`, as
/// "1280 × 720".
[[nodiscard]] QString sizeLabelText(const QRectF &rect, qreal scale);

/// The size label's background for a selection in local coordinates of a
/// view `viewHeight` points high: 4 points below the selection, or inside
/// it along its lower edge when that would come closer than 4 points to the
/// bottom of the view. Its size is the text's plus 10 × 4.
[[nodiscard]] QRectF sizeLabelFrame(const QRectF &selection, const QSizeF &textSize, qreal viewHeight);

/// The display showing the largest part of `frame`; screens are compared in
/// order and a later one wins only with a strictly larger area, so ties go to
/// the earlier screen. None without screens, or when the winner has no number.
[[nodiscard]] std::optional<std::uint32_t> displayWithLargestOverlap(const QRectF &frame,
                                                                     const QList<ScreenArea> &screens);

} // namespace OverlayGeometry
} // namespace glimpsehold
