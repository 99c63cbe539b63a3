#pragma once

#include "models/ColorScheme.h"

#include <QColor>

namespace glimpsehold {

/// A colour that differs between the light and the dark look, resolved only
/// when it is painted, so one value serves windows of either look.
struct DynamicColor {
    QColor light;
    QColor dark;

    DynamicColor() = default;
    DynamicColor(QColor lightColor, QColor darkColor)
        : light(std::move(lightColor)), dark(std::move(darkColor)) {}
    /// The same colour in both looks.
    DynamicColor(const QColor &both) : light(both), dark(both) {} // NOLINT: implicit on purpose

    [[nodiscard]] const QColor &resolve(ColorScheme scheme) const
    {
        return scheme == ColorScheme::dark ? dark : light;
    }

    /// An opaque grey: 0 is black, 1 is white.
    [[nodiscard]] static QColor white(double level) { return QColor::fromRgbF(level, level, level); }
    /// Pure white or pure black at an opacity from 0 to 1.
    [[nodiscard]] static QColor whiteAlpha(double opacity) { return QColor::fromRgbF(1, 1, 1, opacity); }
    [[nodiscard]] static QColor blackAlpha(double opacity) { return QColor::fromRgbF(0, 0, 0, opacity); }

    friend bool operator==(const DynamicColor &, const DynamicColor &) = default;
};

} // namespace glimpsehold
