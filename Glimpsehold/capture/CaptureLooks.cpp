/*
 * Maps the capture screens' own colour and text roles to concrete colours and fonts, and passes
 * symbols on to the shared symbol code. Theme-dependent roles are resolved against the widget
 * being painted, so a result holds for that widget at that moment and is better looked up again
 * than stored. The dimming, white and black roles are constants.
 */
#include "capture/CaptureLooks.h"

#include "looks/Symbols.h"
#include "looks/TextStyles.h"
#include "looks/ThemeLook.h"
#include "models/SystemColors.h"
#include "models/Theme.h"

#include <QWidget>

namespace glimpsehold::CaptureLooks {

QColor color(Color color, const QWidget &widget)
{
    const ThemeLook look(&widget);
    switch (color) {
    case Color::panel: return look(Theme::Shell::panel);
    case Color::panelBorder: return look(Theme::Shell::panelBorder);
    case Color::text: return look.color(&ThemePalette::text, SystemColors::label());
    case Color::secondaryText: return look.color(&ThemePalette::secondary, SystemColors::secondaryLabel());
    case Color::keyBadge: {
        // the primary label colour at 6 % under the native theme
        DynamicColor faint = SystemColors::label();
        // `faint` is a copy, so the shared label colour keeps its opacity. Both variants are set
        // because the light or dark one is picked only later.
        faint.light.setAlphaF(0.06f);
        faint.dark.setAlphaF(0.06f);
        return look.color(&ThemePalette::hover, faint);
    }
    case Color::divider: return look(DynamicColor(DynamicColor::blackAlpha(0.1), DynamicColor::whiteAlpha(0.1)));
    // Black at partial opacity, to be painted over the snapshot: 28 % while an area is dragged, a
    // lighter 12 % while a window is picked.
    case Color::areaDim: return DynamicColor::blackAlpha(0.28);
    case Color::windowDim: return DynamicColor::blackAlpha(0.12);
    case Color::selectionBorder: return Qt::white;
    case Color::windowHighlight: {
        QColor fill = look(SystemColors::accent());
        // A quarter opaque, so the window's content shows through; its border uses the same accent
        // without this change.
        fill.setAlphaF(0.25f);
        return fill;
    }
    case Color::windowBorder: return look(SystemColors::accent());
    case Color::sizeLabelText: return Qt::white;
    case Color::sizeLabelBackground: return DynamicColor::blackAlpha(0.7);
    }
    return {};
}

QFont font(Text text)
{
    switch (text) {
    case Text::headline: return TextStyles::font(TextStyle::headline);
    case Text::body: return TextStyles::font(TextStyle::body);
    case Text::keyLetter: {
        QFont font = TextStyles::font(TextStyle::body);
        font.setWeight(QFont::DemiBold);
        return font;
    }
    case Text::caption: return TextStyles::font(TextStyle::caption);
    // The overlay measures the size label with this font and paints it with the same one, so both
    // must keep asking for this role.
    case Text::sizeLabel: return TextStyles::font(11, QFont::Medium);
    }
    return {};
}

QIcon symbol(QStringView name)
{
    return Symbols::icon(name);
}

void paintSymbol(QPainter &painter, const QRectF &frame, QStringView name, const QColor &color)
{
    Symbols::paint(painter, frame, name, color);
}

} // namespace glimpsehold::CaptureLooks
