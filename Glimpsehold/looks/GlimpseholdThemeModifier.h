#pragma once

#include "looks/ThemeRuntime.h"

#include <QObject>
#include <QPointer>

class QWidget;

namespace glimpsehold {

/// Gives a window's root widget the selected theme (accent, text colour and the
/// theme's own light or dark look) and keeps it current: every widget below
/// the root inherits the palette and repaints when the theme changes.
/// Applied to each window root the app hosts, never to the tray icon's menu.
class GlimpseholdThemeModifier : public QObject {
    Q_OBJECT
public:
    /// Themes `root` now and whenever the runtime's theme changes. The
    /// modifier is a child of `root` and goes with it.
    static GlimpseholdThemeModifier *apply(QWidget *root, ThemeRuntime &runtime = ThemeRuntime::shared());

private:
    GlimpseholdThemeModifier(QWidget *root, ThemeRuntime &runtime);
    void restyle();

    QPointer<QWidget> m_root;
    QPointer<ThemeRuntime> m_runtime;
};

} // namespace glimpsehold
