#pragma once

#include <QList>
#include <QRect>
#include <QRectF>

namespace glimpsehold {

/// One screen as Qt sees it: its logical geometry and its scale. Qt 6 keeps a
/// screen's top-left corner in native pixels and divides only its size by the
/// scale, so a screen at native (1920, 0) stays at logical (1920, 0).
struct ScreenScale {
    QRect logical;
    qreal scale = 1;

    /// The screen in native X pixels.
    [[nodiscard]] QRect native() const;
    friend bool operator==(const ScreenScale &, const ScreenScale &) = default;
};

/// Conversion between native X pixels (what the X server, the window list and
/// the grabber speak) and Qt's logical coordinates (what every other part of
/// the app speaks), one screen at a time.
namespace X11Coordinates {

/// Qt's screens, in Qt's order.
[[nodiscard]] QList<ScreenScale> screens();

/// The screen a native rectangle belongs to: the one holding its centre, else
/// the one it overlaps most, else the first; none without screens.
[[nodiscard]] const ScreenScale *screenFor(const QRect &native, const QList<ScreenScale> &screens);

/// A native rectangle in logical coordinates, scaled about the origin of the
/// screen it belongs to; unchanged without screens.
[[nodiscard]] QRectF toLogical(const QRect &native, const QList<ScreenScale> &screens);

/// A logical rectangle on `screen` in native pixels, grown outwards to whole
/// pixels.
[[nodiscard]] QRect toNative(const QRectF &logical, const ScreenScale &screen);

} // namespace X11Coordinates
} // namespace glimpsehold
