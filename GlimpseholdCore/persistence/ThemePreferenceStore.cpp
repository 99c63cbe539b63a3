/*
 * Keeps the theme as raw text in the stored defaults and falls back to the native theme when that
 * text is absent or unknown.
 */
#include "persistence/ThemePreferenceStore.h"

namespace glimpsehold {

namespace {
const QString themeKey = u"colorTheme"_qs;
} // namespace

AppTheme ThemePreferenceStore::value() const
{
    return fromRaw<AppTheme>(stored().string(themeKey).value_or(QString())).value_or(AppTheme::native);
}

void ThemePreferenceStore::setValue(AppTheme theme)
{
    stored().set(themeKey, rawValue(theme));
}

} // namespace glimpsehold
