/*
 * Picks black or white text by comparing both contrast ratios against the background's luminance,
 * leaving its alpha out.
 */
#include "models/ThemeContrast.h"

#include <cmath>

namespace glimpsehold::ThemeContrast {

namespace {

double linear(double component)
{
    // Undoes the sRGB curve for a channel from 0 to 1, because the luminance weights apply to
    // linear light.
    return component <= 0.04045 ? component / 12.92 : std::pow((component + 0.055) / 1.055, 2.4);
}

} // namespace

QColor textColor(const QColor &background)
{
    if (!background.isValid())
        return Qt::white;
    const QColor rgb = background.toRgb();
    const double luminance =
        0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
    // The two ratios meet at a luminance of about 0.179; above that black wins.
    const double againstBlack = (luminance + 0.05) / 0.05;
    const double againstWhite = 1.05 / (luminance + 0.05);
    return againstBlack >= againstWhite ? QColor(Qt::black) : QColor(Qt::white);
}

QColor textColor(const DynamicColor &background, ColorScheme scheme)
{
    return textColor(background.resolve(scheme));
}

} // namespace glimpsehold::ThemeContrast
