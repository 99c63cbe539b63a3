/*
 * Chooses the accent button's padding and colours from its size and state, keeping no state of its
 * own.
 */
#include "looks/ThemePrimaryButtonStyle.h"

#include "models/Theme.h"

namespace glimpsehold::ThemePrimaryButtonStyle {

QMarginsF padding(ControlSize size)
{
    // Mini and small share the regular padding.
    const bool large = size == ControlSize::large;
    const double horizontal = large ? 14 : 12;
    const double vertical = large ? 9 : 6;
    return {horizontal, vertical, horizontal, vertical};
}

Colors colors(const ThemeLook &look, bool enabled, bool pressed)
{
    const QColor onAccent = look.color(&ThemePalette::onAccent, Theme::onAccent(look.theme()));
    Colors colors;
    colors.label = enabled ? onAccent : look.secondaryText();
    colors.fill = enabled ? look.accent() : look(Theme::Shell::field);
    colors.line = Qt::transparent;
    // The line reuses the onAccent colour at 35 percent opacity, so the fill still shows through
    // it; the label and fill stay as chosen above.
    if (pressed) {
        colors.line = onAccent;
        colors.line.setAlphaF(0.35f);
    }
    return colors;
}

} // namespace glimpsehold::ThemePrimaryButtonStyle
