#pragma once

#include "models/Coding.h"
#include "models/ThemePalette.h"

#include <QString>

#include <optional>

namespace glimpsehold {

/// The colour themes, in the order every theme menu lists them. `native` draws
/// with the desktop's own colours; every other theme has a fixed palette.
enum class AppTheme { native, paper, clay, matcha, lavender, fjord, espresso, plum, midnight, graphite, ember, tide };

/// The lower-case case name: what the settings store, and the theme's id.
QString rawValue(AppTheme theme);
template <> std::optional<AppTheme> fromRaw<AppTheme>(QStringView raw);
template <> QList<AppTheme> allCases<AppTheme>();
/// The raw value with its first letter capitalised: "Native", "Paper", …
QString title(AppTheme theme);
/// The theme's palette; none for `native`.
std::optional<ThemePalette> palette(AppTheme theme);

} // namespace glimpsehold
