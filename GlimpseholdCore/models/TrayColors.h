#pragma once

#include <QColor>

#include <optional>

namespace glimpsehold::TrayColors {

// The tray and the notices are dark whatever the appearance and the theme.

[[nodiscard]] QColor text();          // white 0.96
[[nodiscard]] QColor secondaryText(); // white 0.74
[[nodiscard]] QColor panel();         // the base colour, the whole fill when nothing shows through
[[nodiscard]] QColor card();
[[nodiscard]] QColor hover();
[[nodiscard]] QColor selection();
[[nodiscard]] QColor border(); // white at 12 %

/// The theme's accent as it reads on the dark tray. A light theme's accent is
/// lifted 35 % toward white; a dark theme's, or the native one
/// (`paletteIsDark` none), is used as it is. An accent that cannot be blended
/// falls back to the system blue.
[[nodiscard]] QColor accent(const QColor &themeAccent, std::optional<bool> paletteIsDark);
/// The desktop's own accent, what the native theme uses.
[[nodiscard]] QColor systemAccent();

} // namespace glimpsehold::TrayColors
