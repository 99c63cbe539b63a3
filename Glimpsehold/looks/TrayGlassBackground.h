#pragma once

#include <QRectF>

class QPainter;

namespace glimpsehold {

/// The dark background of the tray's surfaces. Where a compositor lets the
/// desktop show through, a dimmed translucent fill with a faint sheen; where
/// none runs, the opaque panel colour (X11 has no blur of its own to offer).
namespace TrayGlassBackground {

/// Whether translucency can be used: a compositor runs on the X display.
/// Read once; offscreen and other platforms answer false.
[[nodiscard]] bool isTranslucent();

void paint(QPainter &painter, const QRectF &rect, bool translucent);

} // namespace TrayGlassBackground

} // namespace glimpsehold
