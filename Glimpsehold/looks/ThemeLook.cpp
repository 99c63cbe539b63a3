/*
 * Turns a theme and a light or dark scheme, both fixed at construction, into concrete colours. The
 * named colours go through color(), which pairs a palette member with a system fallback. An
 * instance kept past a theme change goes on answering for the old theme.
 */
#include "looks/ThemeLook.h"

#include "models/SystemColors.h"
#include "models/Theme.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

namespace glimpsehold {

ThemeLook::ThemeLook(const QWidget *widget, const ThemeRuntime &runtime)
    : m_theme(runtime.selected())
    , m_scheme(schemeOf(widget ? widget->palette() : QApplication::palette()))
{
}

QColor ThemeLook::color(PaletteKey key, const DynamicColor &fallback) const
{
    return Theme::color(m_theme, key, fallback).resolve(m_scheme);
}

QColor ThemeLook::text() const
{
    return color(&ThemePalette::text, SystemColors::label());
}

QColor ThemeLook::secondaryText() const
{
    return color(&ThemePalette::secondary, SystemColors::secondaryLabel());
}

QColor ThemeLook::destructive() const
{
    return color(&ThemePalette::destructive, SystemColors::red());
}

QColor ThemeLook::accent() const
{
    return color(&ThemePalette::accent, SystemColors::accent());
}

ColorScheme ThemeLook::schemeOf(const QPalette &palette)
{
    // Lightness runs from 0 to 1 and exactly 0.5 counts as light; a window of grey 32 out of 255
    // gives about 0.13, so dark.
    return palette.color(QPalette::Window).lightnessF() < 0.5 ? ColorScheme::dark : ColorScheme::light;
}

} // namespace glimpsehold
