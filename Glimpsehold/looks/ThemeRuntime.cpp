/*
 * Stores the new theme before signalling, so slots that read selected() already see it.
 */
#include "looks/ThemeRuntime.h"

namespace glimpsehold {

ThemeRuntime &ThemeRuntime::shared()
{
    static ThemeRuntime runtime;
    return runtime;
}

void ThemeRuntime::setSelected(AppTheme theme)
{
    if (theme == m_selected)
        return;
    m_selected = theme;
    emit selectedChanged(theme);
}

} // namespace glimpsehold
