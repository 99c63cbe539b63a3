#pragma once

#include <QRectF>

class QPainter;
class QSvgRenderer;

namespace glimpsehold {

/// The brand mark "GlimpseholdMark", a vector image read once on first use and
/// kept for the process.
namespace GlimpseholdBrandIcon {

/// The mark, or null when the resource is missing or not a readable SVG;
/// callers then draw without it.
[[nodiscard]] QSvgRenderer *image();

/// Draws the mark fitted into `frame`, keeping its proportions, centred.
/// False, drawing nothing, when there is no mark.
bool paint(QPainter &painter, const QRectF &frame);

} // namespace GlimpseholdBrandIcon
} // namespace glimpsehold
