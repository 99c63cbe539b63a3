/*
 * Builds complete Qt palettes in two layers. forScheme() fills one for light or dark from the
 * system colours, and themed() starts from that and replaces only text, highlight and link
 * colours. Roles that themed() leaves alone, such as backgrounds, placeholder and disabled text,
 * therefore keep the values of the plain scheme.
 */
#include "looks/WindowPalettes.h"

#include "models/SystemColors.h"
#include "models/Theme.h"

namespace glimpsehold::WindowPalettes {

namespace {

// Fusion draws text with opaque colours best: flatten a translucent label
// colour onto the background it stands on.
QColor over(const QColor &top, const QColor &bottom)
{
    // Ordinary alpha blending per channel, with an opaque result: black at alpha 0.85 over white
    // gives 0 * 0.85 + 1 * 0.15 = 0.15. The alpha of the bottom colour is ignored, so it should be
    // opaque.
    const double a = top.alphaF();
    return QColor::fromRgbF(top.redF() * a + bottom.redF() * (1 - a), top.greenF() * a + bottom.greenF() * (1 - a),
                            top.blueF() * a + bottom.blueF() * (1 - a));
}

// Leaves the Disabled group untouched, so a theme's text colour does not overwrite the greyed look
// set by forScheme().
void setActive(QPalette &palette, QPalette::ColorRole role, const QColor &color)
{
    palette.setColor(QPalette::Active, role, color);
    palette.setColor(QPalette::Inactive, role, color);
}

} // namespace

QPalette forScheme(ColorScheme scheme)
{
    const bool dark = scheme == ColorScheme::dark;
    const QColor window = SystemColors::windowBackground().resolve(scheme);
    const QColor base = SystemColors::controlBackground().resolve(scheme);
    const QColor button = dark ? QColor(0x3C, 0x3C, 0x3C) : QColor(0xF6, 0xF6, 0xF6);
    const QColor text = over(SystemColors::label().resolve(scheme), base);
    const QColor secondary = over(SystemColors::secondaryLabel().resolve(scheme), base);
    const QColor accent = SystemColors::accent().resolve(scheme);

    // Qt derives the remaining roles from these two colours, so this comes first and the calls
    // below override single roles. setColor() without a group sets all three groups.
    QPalette palette(button, window);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, dark ? QColor(0x26, 0x26, 0x26) : QColor(0xF4, 0xF5, 0xF5));
    palette.setColor(QPalette::ToolTipBase, button);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, secondary);
    palette.setColor(QPalette::BrightText, Qt::white);
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        setActive(palette, role, text);
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, secondary);
    setActive(palette, QPalette::Highlight, accent);
    setActive(palette, QPalette::HighlightedText, Theme::onAccent(AppTheme::native).resolve(scheme));
    palette.setColor(QPalette::Disabled, QPalette::Highlight, secondary);
    palette.setColor(QPalette::Link, accent);
    return palette;
}

std::optional<QPalette> themed(AppTheme theme)
{
    const std::optional<ThemePalette> colours = palette(theme);
    if (!colours)
        return std::nullopt;
    // From here on the local variable hides the palette() look-up used above.
    QPalette palette = forScheme(colours->isDark ? ColorScheme::dark : ColorScheme::light);
    const QColor accent = themeHexColor(colours->accent);
    const QColor text = themeHexColor(colours->text);
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        setActive(palette, role, text);
    setActive(palette, QPalette::Highlight, accent);
    setActive(palette, QPalette::HighlightedText, themeHexColor(colours->onAccent));
    palette.setColor(QPalette::Link, accent);
    return palette;
}

} // namespace glimpsehold::WindowPalettes
