/*
 * Works out the tray's colours at call time from the theme selected then, and offers helpers that
 * draw a text line or a symbol in a given colour.
 */
#include "looks/TrayLook.h"

#include "looks/Symbols.h"
#include "looks/ThemeRuntime.h"
#include "models/AppTheme.h"
#include "models/ThemeContrast.h"
#include "models/TrayColors.h"

#include <QGuiApplication>
#include <QLabel>

namespace glimpsehold::TrayLook {

QColor accent()
{
    // A theme without a palette of its own falls through to the system accent, with no darkness
    // stated.
    if (const auto themePalette = palette(ThemeRuntime::shared().selected()))
        return TrayColors::accent(QColor(themePalette->accent.toString()), themePalette->isDark);
    return TrayColors::accent(TrayColors::systemAccent(), std::nullopt);
}

QColor onAccent()
{
    return ThemeContrast::textColor(accent());
}

QLabel *label(const QString &text, const QFont &font, const QColor &color, QWidget *parent)
{
    auto *line = new QLabel(text, parent);
    line->setFont(font);
    QPalette colors = line->palette();
    colors.setColor(QPalette::WindowText, color);
    line->setPalette(colors);
    return line;
}

void paintSymbol(QPainter &painter, QPointF center, qreal side, QStringView symbol, const QColor &color)
{
    // The square is given by its middle: centre (20, 20) with side 16 starts at (12, 12).
    Symbols::paint(painter, QRectF(center.x() - side / 2, center.y() - side / 2, side, side), symbol, color);
}

} // namespace glimpsehold::TrayLook
