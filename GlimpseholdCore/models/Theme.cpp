/*
 * Answers each themed colour by one rule: a theme with a palette uses its palette entry, and a
 * theme without one gets a fallback, mostly a light and dark pair written here. The palette-backed
 * names reach that choice in color(), most of them through paletteOr, while the card shadows and
 * the thumbnail backdrop bypass the palette. Colours are computed on every call, but the motions
 * are built once and handed out by reference.
 */
#include "models/Theme.h"

#include "models/SystemColors.h"
#include "models/ThemeContrast.h"

namespace glimpsehold::Theme {

namespace {

using D = DynamicColor;

DynamicColor paletteOr(AppTheme theme, PaletteKey key, QColor light, QColor dark)
{
    // The braces build the fallback, light first, before the lookup, so it is made even when a
    // palette colour wins.
    return color(theme, key, {std::move(light), std::move(dark)});
}

// The card shadows deepen only for espresso, whose cards sit on a dark brown
// that swallows the usual dark-look shadow.
DynamicColor shadowFor(AppTheme theme, double espresso, double light, double dark)
{
    // Espresso takes a single alpha for both looks; Card::shadow, for example, gives it 0.18, and
    // other themes 0.09 in light and 0.35 in dark.
    if (theme == AppTheme::espresso)
        return D::blackAlpha(espresso);
    return {D::blackAlpha(light), D::blackAlpha(dark)};
}

} // namespace

DynamicColor color(AppTheme theme, PaletteKey key, const DynamicColor &fallback)
{
    // An empty palette marks the native theme. `key` is a pointer to member, so `.*` reads the
    // chosen field.
    if (const std::optional<ThemePalette> colours = palette(theme))
        return themeHexColor((*colours).*key);
    return fallback;
}

DynamicColor onAccent(AppTheme theme)
{
    // Each look is judged separately. The accent's luminance is about 0.17, so white wins with a
    // ratio near 4.8 against 4.4 for black.
    const DynamicColor accent = SystemColors::accent();
    return color(theme, &ThemePalette::onAccent,
                 {ThemeContrast::textColor(accent, ColorScheme::light),
                  ThemeContrast::textColor(accent, ColorScheme::dark)});
}

namespace Shell {
DynamicColor panel(AppTheme theme) { return paletteOr(theme, &ThemePalette::surface, D::white(0.985), D::white(0.135)); }
DynamicColor sidebarPanel(AppTheme theme) { return paletteOr(theme, &ThemePalette::sidebar, D::white(0.955), D::white(0.11)); }
DynamicColor panelBorder(AppTheme theme) { return paletteOr(theme, &ThemePalette::border, D::blackAlpha(0.08), D::whiteAlpha(0.07)); }
DynamicColor statusText(AppTheme theme) { return paletteOr(theme, &ThemePalette::secondary, D::blackAlpha(0.62), D::whiteAlpha(0.68)); }
DynamicColor hover(AppTheme theme) { return paletteOr(theme, &ThemePalette::hover, D::blackAlpha(0.05), D::whiteAlpha(0.06)); }
DynamicColor chrome(AppTheme theme) { return paletteOr(theme, &ThemePalette::canvas, D::white(0.9), D::white(0.075)); }
DynamicColor field(AppTheme theme) { return paletteOr(theme, &ThemePalette::surface, D::white(1.0), D::white(0.16)); }
} // namespace Shell

namespace Group {
DynamicColor hoverBackground(AppTheme theme) { return paletteOr(theme, &ThemePalette::hover, D::blackAlpha(0.045), D::whiteAlpha(0.065)); }
DynamicColor background(AppTheme theme) { return paletteOr(theme, &ThemePalette::sidebar, D::blackAlpha(0.025), D::whiteAlpha(0.035)); }
DynamicColor hoverBorder(AppTheme theme) { return paletteOr(theme, &ThemePalette::border, D::blackAlpha(0.11), D::whiteAlpha(0.13)); }
DynamicColor border(AppTheme theme) { return paletteOr(theme, &ThemePalette::border, D::blackAlpha(0.05), D::whiteAlpha(0.06)); }

const Animation &hoverAnimation()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const Animation motion = Animations::easeOut(Duration(150));
    return motion;
}
} // namespace Group

namespace Card {
DynamicColor border(AppTheme theme) { return paletteOr(theme, &ThemePalette::border, D::blackAlpha(0.07), D::whiteAlpha(0.08)); }
// The dark fallback is a 6.5 % white veil, so the result depends on what is painted behind the
// card.
DynamicColor background(AppTheme theme) { return paletteOr(theme, &ThemePalette::surface, D::white(1.0), D::whiteAlpha(0.065)); }
DynamicColor thumbnailBackdrop() { return {D::white(0.93), D::white(0.12)}; }
DynamicColor shadow(AppTheme theme) { return shadowFor(theme, 0.18, 0.09, 0.35); }
DynamicColor hoverShadow(AppTheme theme) { return shadowFor(theme, 0.28, 0.16, 0.50); }
} // namespace Card

namespace Motion {

namespace {
// The springs are constexpr because they are passed as template arguments, which must be
// compile-time constants.
constexpr Spring hoverSpring{0.18, 0.85};
constexpr Spring disclosureSpring{0.38, 0.92};
} // namespace

const Animation &hover()
{
    static const Animation motion = Animations::spring<hoverSpring>();
    return motion;
}

const Animation &disclosure()
{
    static const Animation motion = Animations::spring<disclosureSpring>();
    return motion;
}

} // namespace Motion

} // namespace glimpsehold::Theme
