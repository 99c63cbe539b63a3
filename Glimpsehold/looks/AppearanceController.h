#pragma once

#include "looks/DesktopAppearance.h"
#include "looks/ThemeRuntime.h"
#include "persistence/PreferenceStore.h"

#include <QObject>
#include <QPointer>

namespace glimpsehold {

/// Owns the two visual choices of the whole app, the colour theme and the
/// light/dark preference: stores each the moment it is chosen, publishes the
/// theme to the ThemeRuntime every colour look-up reads, and gives the app
/// its light or dark palette. GUI thread only.
class AppearanceController : public QObject {
    Q_OBJECT
    Q_PROPERTY(glimpsehold::AppearancePreference preference READ preference WRITE setPreference NOTIFY preferenceChanged)
    Q_PROPERTY(glimpsehold::AppTheme theme READ theme WRITE setTheme NOTIFY themeChanged)
public:
    /// Reads both choices and sets the runtime's theme (the shared runtime
    /// when none is given); applies nothing until apply(). Without a desktop
    /// source it reads the desktop portal and GNOME's setting.
    explicit AppearanceController(PreferenceStore store, ThemeRuntime *runtime = nullptr,
                                   DesktopAppearance *desktop = nullptr,
                         QObject *parent = nullptr);

    [[nodiscard]] AppearancePreference preference() const { return m_preference; }
    /// Stores and applies on every call; tells observers only of a change.
    void setPreference(AppearancePreference preference);

    [[nodiscard]] AppTheme theme() const { return m_theme; }
    /// Stores, updates the runtime and applies on every call; tells observers
    /// only of a change.
    void setTheme(AppTheme theme);

    /// Gives the application its style (Fusion with the app's focus and
    /// checkbox marks, GlimpseholdStyle) and the light or dark palette
    /// the theme and preference call for (the desktop's look under native and
    /// "System"). Does nothing before the QApplication exists.
    void apply();

signals:
    void preferenceChanged(glimpsehold::AppearancePreference preference);
    void themeChanged(glimpsehold::AppTheme theme);

private:
    PreferenceStore m_store;
    QPointer<ThemeRuntime> m_runtime;
    QPointer<DesktopAppearance> m_desktop;
    AppearancePreference m_preference;
    AppTheme m_theme;
};

} // namespace glimpsehold
