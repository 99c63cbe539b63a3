/*
 * Takes the accent from the selected theme's palette, or the system's accent with no dark flag
 * when the theme has none.
 */
#include "tray/TrayAccent.h"

#include "looks/ThemeRuntime.h"
#include "models/AppTheme.h"
#include "models/TrayColors.h"

namespace glimpsehold::TrayAccent {

QColor current()
{
    if (const auto themePalette = palette(ThemeRuntime::shared().selected()))
        return TrayColors::accent(QColor(themePalette->accent.toString()), themePalette->isDark);
    return TrayColors::accent(TrayColors::systemAccent(), std::nullopt);
}

} // namespace glimpsehold::TrayAccent
