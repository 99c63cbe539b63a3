#pragma once

#include "looks/ThemeRuntime.h"
#include "models/DynamicColor.h"

class QPalette;
class QWidget;

namespace glimpsehold {

/// The selected theme and the look of one widget's window, taken when a widget
/// paints, so every colour it draws follows the theme and the light or dark
/// look at once:
///
///     const ThemeLook look(this);
///     painter.fillPath(shape, look(Theme::Shell::panel));
///     painter.setPen(look.secondaryText());
class ThemeLook {
public:
    explicit ThemeLook(const QWidget *widget, const ThemeRuntime &runtime = ThemeRuntime::shared());
    ThemeLook(AppTheme theme, ColorScheme scheme) : m_theme(theme), m_scheme(scheme) {}

    [[nodiscard]] AppTheme theme() const { return m_theme; }
    [[nodiscard]] ColorScheme scheme() const { return m_scheme; }

    [[nodiscard]] QColor operator()(const DynamicColor &color) const { return color.resolve(m_scheme); }
    /// A token of the selected theme: `look(Theme::Card::border)`.
    [[nodiscard]] QColor operator()(DynamicColor (*token)(AppTheme)) const { return token(m_theme).resolve(m_scheme); }
    /// The palette colour for `key`, or the fallback under the native theme.
    [[nodiscard]] QColor color(PaletteKey key, const DynamicColor &fallback) const;

    // The text and mark colours: the selected palette's, the desktop's under native.
    [[nodiscard]] QColor text() const;
    [[nodiscard]] QColor secondaryText() const;
    /// Warnings and failures: red under native.
    [[nodiscard]] QColor destructive() const;
    [[nodiscard]] QColor accent() const;

    /// The look a palette draws in: dark when its window colour is dark.
    [[nodiscard]] static ColorScheme schemeOf(const QPalette &palette);

private:
    AppTheme m_theme;
    ColorScheme m_scheme;
};

} // namespace glimpsehold
