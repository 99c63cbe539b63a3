/*
 * Supplies the tray's fixed dark colours and fits the theme's accent to them, falling back to the
 * desktop highlight or a fixed blue when that accent is invalid.
 */
#include "models/TrayColors.h"

#include <QGuiApplication>
#include <QPalette>

namespace glimpsehold::TrayColors {

namespace {
QColor white(qreal level, qreal alpha = 1.0)
{
    return QColor::fromRgbF(float(level), float(level), float(level), float(alpha));
}
QColor systemBlue()
{
    return QColor(0, 122, 255);
}
} // namespace

QColor text()
{
    return white(0.96);
}
QColor secondaryText()
{
    return white(0.74);
}
QColor panel()
{
    return QColor::fromRgbF(0.055f, 0.065f, 0.08f);
}
QColor card()
{
    return QColor::fromRgbF(0.105f, 0.12f, 0.145f);
}
QColor hover()
{
    return QColor::fromRgbF(0.16f, 0.18f, 0.21f);
}
QColor selection()
{
    return QColor::fromRgbF(0.18f, 0.22f, 0.29f);
}
QColor border()
{
    return white(1.0, 0.12);
}

QColor accent(const QColor &themeAccent, std::optional<bool> paletteIsDark)
{
    // A missing value counts as not light, so only an explicit false leads to the lift.
    const bool lightPalette = paletteIsDark.has_value() && !*paletteIsDark;
    if (!lightPalette)
        return themeAccent.isValid() ? themeAccent : systemAccent();
    if (!themeAccent.isValid())
        return systemBlue();
    const QColor rgb = themeAccent.toRgb();
    constexpr float toWhite = 0.35f;
    // Moves a channel 35 % of its remaining way to 1: 0 becomes 0.35, 0.5 becomes 0.675 and 1
    // stays. Alpha is not lifted.
    auto lift = [](float channel) { return channel + (1.0f - channel) * toWhite; };
    return QColor::fromRgbF(lift(rgb.redF()), lift(rgb.greenF()), lift(rgb.blueF()), rgb.alphaF());
}

QColor systemAccent()
{
    // The cast fails when there is no application object or only a QCoreApplication, as in a
    // process without a GUI; the fixed blue serves then.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight);
    return systemBlue();
}

} // namespace glimpsehold::TrayColors
