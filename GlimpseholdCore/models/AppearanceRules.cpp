/*
 * Decides between light and dark from the theme, the user's preference and what the desktop
 * reports. An empty scheme means nothing is forced.
 */
#include "models/AppearanceRules.h"

namespace glimpsehold::AppearanceRules {

std::optional<ColorScheme> applicationScheme(AppTheme theme, AppearancePreference preference)
{
    // The theme is asked first: paper with the dark preference still gives light, because its
    // palette is light.
    if (const std::optional<ColorScheme> own = windowScheme(theme))
        return own;
    switch (preference) {
    case AppearancePreference::system:
        return std::nullopt;
    case AppearancePreference::light:
        return ColorScheme::light;
    case AppearancePreference::dark:
        return ColorScheme::dark;
    }
    Q_UNREACHABLE();
}

std::optional<ColorScheme> windowScheme(AppTheme theme)
{
    if (const std::optional<ThemePalette> colours = palette(theme))
        return colours->isDark ? ColorScheme::dark : ColorScheme::light;
    return std::nullopt;
}

ColorScheme desktopScheme(std::optional<std::uint32_t> portalValue, std::optional<QString> gnomeValue)
{
    // 0 is "no preference": the portal leaves it to the desktop's own setting.
    if (portalValue == 1u)
        return ColorScheme::dark;
    if (portalValue == 2u)
        return ColorScheme::light;
    // An empty optional never equals the text, so a missing setting falls through to light.
    if (gnomeValue == u"prefer-dark"_qs)
        return ColorScheme::dark;
    return ColorScheme::light;
}

} // namespace glimpsehold::AppearanceRules
