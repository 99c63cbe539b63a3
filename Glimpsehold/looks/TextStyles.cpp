/*
 * Maps each text style to a fixed pixel size and builds fonts by adjusting a copy of a base font,
 * so the family and other attributes carry over from it.
 */
#include "looks/TextStyles.h"

#include <QApplication>

namespace glimpsehold::TextStyles {

int pixelSize(TextStyle style)
{
    switch (style) {
    case TextStyle::largeTitle: return 26;
    case TextStyle::title: return 22;
    case TextStyle::title2: return 17;
    case TextStyle::title3: return 15;
    case TextStyle::headline: return 13;
    case TextStyle::body: return 13;
    case TextStyle::callout: return 12;
    case TextStyle::subheadline: return 11;
    case TextStyle::footnote: return 10;
    case TextStyle::caption: return 10;
    case TextStyle::caption2: return 10;
    }
    // Each enumerator returns above; a value cast from outside the enum would arrive here, which
    // is undefined behaviour.
    Q_UNREACHABLE();
}

QFont font(TextStyle style)
{
    return font(style, QApplication::font());
}

QFont font(TextStyle style, const QFont &base)
{
    QFont styled = base;
    styled.setPixelSize(pixelSize(style));
    // The other styles keep the base font's own weight, so a bold base stays bold.
    if (style == TextStyle::headline)
        styled.setWeight(QFont::DemiBold);
    return styled;
}

QFont font(int pixels, QFont::Weight weight)
{
    QFont sized = QGuiApplication::font();
    sized.setPixelSize(pixels);
    sized.setWeight(weight);
    return sized;
}

} // namespace glimpsehold::TextStyles
