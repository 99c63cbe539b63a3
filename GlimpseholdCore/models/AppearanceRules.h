#pragma once

#include "models/AppTheme.h"
#include "models/AppearancePreference.h"
#include "models/ColorScheme.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace glimpsehold {

/// Which look the application and its windows take.
namespace AppearanceRules {

/// The look the whole application is forced into; none to follow the desktop.
/// A palette's own lightness wins; the preference matters only under native.
[[nodiscard]] std::optional<ColorScheme> applicationScheme(AppTheme theme, AppearancePreference preference);

/// The look a themed window root takes: the palette's own, or none to follow
/// the application under native.
[[nodiscard]] std::optional<ColorScheme> windowScheme(AppTheme theme);

/// The desktop's look: the portal's "color-scheme" (1 dark, 2 light) when it
/// states one, else GNOME's "color-scheme" setting ("prefer-dark" is dark,
/// "prefer-light" and "default" are light), else light.
[[nodiscard]] ColorScheme desktopScheme(std::optional<std::uint32_t> portalValue,
                                        std::optional<QString> gnomeValue);

} // namespace AppearanceRules
} // namespace glimpsehold
