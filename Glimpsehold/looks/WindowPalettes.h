#pragma once

#include "models/AppTheme.h"
#include "models/ColorScheme.h"

#include <QPalette>

#include <optional>

namespace glimpsehold {

/// The application's light and dark palettes (drawn with the Fusion style),
/// and the palette a themed window root takes.
namespace WindowPalettes {

[[nodiscard]] QPalette forScheme(ColorScheme scheme);

/// A theme's window palette: the theme's own look with its accent as the
/// highlight and link colour, onAccent on the highlight, and its text colour
/// for all text. None under native, where windows follow the application.
[[nodiscard]] std::optional<QPalette> themed(AppTheme theme);

} // namespace WindowPalettes
} // namespace glimpsehold
