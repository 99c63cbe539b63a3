#pragma once

#include "platform/x11/X11Coordinates.h"

#include <QImage>
#include <QRect>

namespace glimpsehold {

/// Every screen as it showed at one moment: the whole root window in native
/// pixels. The selection overlay shows it frozen while the user picks, and
/// the capture is cut from it, so what was picked is exactly what is saved
/// (without a compositor the overlay can't be see-through).
struct ScreenSnapshot {
    QImage image;

    [[nodiscard]] bool isEmpty() const { return image.isNull(); }
    /// The part of the image that shows `screen`; empty when it shows none.
    [[nodiscard]] QRect pixels(const ScreenScale &screen) const { return screen.native().intersected(image.rect()); }
};

} // namespace glimpsehold
