#pragma once

#include "models/DynamicColor.h"

namespace glimpsehold {

/// Black or white, whichever reads better on a colour: the one with the
/// larger contrast ratio against its relative luminance (a tie gives black).
namespace ThemeContrast {

/// White for a colour that cannot be read as sRGB (an invalid colour).
[[nodiscard]] QColor textColor(const QColor &background);
/// The background resolved for `scheme` first.
[[nodiscard]] QColor textColor(const DynamicColor &background, ColorScheme scheme);

} // namespace ThemeContrast
} // namespace glimpsehold
