#include "looks/AppearanceController.h"

#include "looks/GlimpseholdStyle.h"
#include "looks/PortalDesktopAppearance.h"
#include "looks/WindowPalettes.h"
#include "models/AppearanceRules.h"

#include <QApplication>
#include <QEvent>

namespace glimpsehold {

AppearanceController::AppearanceController(PreferenceStore store, ThemeRuntime *runtime, DesktopAppearance *desktop, QObject *parent)
    : QObject(parent)
    , m_store(std::move(store))
    , m_runtime(runtime ? runtime : &ThemeRuntime::shared())
    , m_desktop(desktop ? desktop : new PortalDesktopAppearance(this))
    , m_preference(m_store.value(Preferences::appearance))
    , m_theme(m_store.value(Preferences::colorTheme))
{
    m_runtime->setSelected(m_theme);
    connect(m_desktop, &DesktopAppearance::colorSchemeChanged, this, [this] {
        if (!AppearanceRules::applicationScheme(m_theme, m_preference))
            apply();
    });
}

void AppearanceController::setPreference(AppearancePreference preference)
{
    const bool changed = preference != m_preference;
    m_preference = preference;
    m_store.setValue(Preferences::appearance, preference);
    apply();
    if (changed)
        emit preferenceChanged(preference);
}

void AppearanceController::setTheme(AppTheme theme)
{
    const bool changed = theme != m_theme;
    m_theme = theme;
    m_store.setValue(Preferences::colorTheme, theme);
    if (m_runtime)
        m_runtime->setSelected(theme);
    apply();
    if (changed)
        emit themeChanged(theme);
}

void AppearanceController::apply()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    if (!qobject_cast<GlimpseholdStyle *>(QApplication::style()))
        QApplication::setStyle(new GlimpseholdStyle);
    const ColorScheme scheme = AppearanceRules::applicationScheme(m_theme, m_preference)
                                   .value_or(m_desktop ? m_desktop->colorScheme() : ColorScheme::light);
    QApplication::setPalette(WindowPalettes::forScheme(scheme));
    // Qt posts the change to the windows and resolves it whenever it gets to
    // them: at launch that was after the first paint, so every open window
    // was drawn a second time. Resolved now, it joins the next paint instead.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::ApplicationPaletteChange);
}

} // namespace glimpsehold
