/*
 * Decides from Qt's focus state whether a widget shows a ring, and strokes that ring wholly inside
 * the frame it is given.
 */
#include "looks/FocusRing.h"

#include "looks/ThemeLook.h"

#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace glimpsehold::FocusRing {

bool isKeyboardFocusShown(const QWidget *widget)
{
    return widget && widget->window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

bool isShown(const QWidget *widget)
{
    return widget && widget->hasFocus() && isKeyboardFocusShown(widget);
}

QColor color(const ThemeLook &look)
{
    return look.accent();
}

void paint(QPainter &painter, const QRectF &frame, qreal radius, const QColor &color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(color, width));
    // A pen straddles its path, so the path moves in by half the width: with width 2, a radius of
    // 4 becomes 3 and the stroke's outer edge lies on the frame.
    const qreal inset = width / 2;
    painter.drawRoundedRect(frame.adjusted(inset, inset, -inset, -inset), std::max<qreal>(0, radius - inset),
                            std::max<qreal>(0, radius - inset));
    painter.restore();
}

void paint(QPainter &painter, const QRectF &frame, qreal radius, const ThemeLook &look)
{
    paint(painter, frame, radius, color(look));
}

} // namespace glimpsehold::FocusRing
