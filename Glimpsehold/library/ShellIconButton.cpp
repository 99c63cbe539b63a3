/*
 * Draws a flat icon button whose look follows pointer, press, enabled and focus state. Enter and
 * leave events set a hover flag and ask for a repaint; paintEvent then layers the rounded fill,
 * the label and, when shown, the focus ring. Subclasses can replace the whole label or just its
 * colour, while the fill and the ring stay with paintEvent.
 */
#include "library/ShellIconButton.h"

#include "looks/FocusRing.h"
#include "looks/Symbols.h"
#include "looks/ThemeLook.h"
#include "models/SystemColors.h"
#include "models/Theme.h"

#include <QEnterEvent>
#include <QPainter>
#include <QPainterPath>

namespace glimpsehold {

ShellIconButton::ShellIconButton(const QString &symbol, QSize frame, int symbolSide, QWidget *parent)
    : QAbstractButton(parent), m_symbol(symbol), m_frame(frame), m_symbolSide(symbolSide)
{
    setFixedSize(frame);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
}

void ShellIconButton::setSymbol(const QString &symbol)
{
    // Setting the same symbol again costs no repaint.
    if (symbol == m_symbol)
        return;
    m_symbol = symbol;
    update();
}

void ShellIconButton::setHelp(const QString &help)
{
    setToolTip(help);
    setAccessibleName(help);
}

QColor ShellIconButton::fill(bool pressed, bool hovered, const QColor &hover)
{
    if (pressed) {
        QColor doubled = hover;
        // Doubling can pass full opacity, so it is capped: 0.08 becomes 0.16, but 0.6 becomes 1.0
        // rather than 1.2.
        doubled.setAlphaF(std::min(1.0f, hover.alphaF() * 2));
        return doubled;
    }
    return hovered ? hover : QColor(Qt::transparent);
}

void ShellIconButton::enterEvent(QEnterEvent *event)
{
    setHovered(true);
    QAbstractButton::enterEvent(event);
}

void ShellIconButton::leaveEvent(QEvent *event)
{
    setHovered(false);
    QAbstractButton::leaveEvent(event);
}

void ShellIconButton::setHovered(bool hovered)
{
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    update();
}

QColor ShellIconButton::labelColor(const ThemeLook &look) const
{
    return look.color(&ThemePalette::secondary, SystemColors::secondaryLabel());
}

QRectF ShellIconButton::symbolFrame() const
{
    QRectF frame(0, 0, m_symbolSide, m_symbolSide);
    frame.moveCenter(QRectF(rect()).center());
    return frame;
}

void ShellIconButton::paintLabel(QPainter &painter, const ThemeLook &look)
{
    QColor color = labelColor(look);
    // The desktop's usual dimming: a disabled button looks no different otherwise.
    if (!isEnabled())
        color.setAlphaF(color.alphaF() * 0.4f);
    Symbols::paint(painter, symbolFrame(), m_symbol, color);
}

void ShellIconButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ThemeLook look(this);
    // The hover flag takes no account of the enabled state, so the two are combined here; a
    // disabled button under the pointer gets no hover fill.
    const QColor background = fill(isDown(), m_hovered && isEnabled(), look(Theme::Shell::hover));
    // A fully transparent fill, as fill() returns at rest, needs no path.
    if (background.alpha() > 0) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
        painter.fillPath(shape, background);
    }
    paintLabel(painter, look);
    if (FocusRing::isShown(this))
        FocusRing::paint(painter, QRectF(rect()), cornerRadius, look);
}

} // namespace glimpsehold
