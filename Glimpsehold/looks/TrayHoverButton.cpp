/*
 * Paints a flat button whose background strength, m_fill, moves between 0 and 1 as the pointer
 * enters and leaves. Enter and leave events go through setHovered(), which either animates m_fill
 * or sets it at once, and each step asks for a repaint. Painting then lets the disabled and
 * pressed states override that value without changing it.
 */
#include "looks/TrayHoverButton.h"

#include "models/TrayColors.h"

#include <QEnterEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace glimpsehold {

TrayHoverButton::TrayHoverButton(const QString &text, QWidget *parent) : QAbstractButton(parent)
{
    setText(text);
    setAccessibleName(text);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    m_fillAnimation.setDuration(120);
    m_fillAnimation.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_fillAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_fill = value.toReal();
        update();
    });
}

QSize TrayHoverButton::sizeHint() const
{
    QSize label = icon().isNull() ? fontMetrics().size(Qt::TextSingleLine, text()) : iconSize();
    if (!icon().isNull() && !text().isEmpty()) {
        const QSize title = fontMetrics().size(Qt::TextSingleLine, text());
        // The width adds up and the taller part sets the height: a 16 by 16 icon with a 40 by 14
        // title gives 61 by 16, or 71 by 22 with the insets.
        label = QSize(iconSize().width() + iconSpacing + title.width(), std::max(iconSize().height(), title.height()));
    }
    return label + QSize(2 * horizontalInset, 2 * verticalInset);
}

void TrayHoverButton::enterEvent(QEnterEvent *event)
{
    setHovered(true);
    QAbstractButton::enterEvent(event);
}

void TrayHoverButton::leaveEvent(QEvent *event)
{
    setHovered(false);
    QAbstractButton::leaveEvent(event);
}

void TrayHoverButton::setHovered(bool hovered)
{
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    const qreal target = hovered ? 1.0 : 0.0;
    m_fillAnimation.stop();
    if (m_reduceMotion) {
        m_fill = target;
        update();
        return;
    }
    // Starting from the current fill avoids a jump when the pointer turns back midway: leaving at
    // 0.6 fades from 0.6 to 0.
    m_fillAnimation.setStartValue(m_fill);
    m_fillAnimation.setEndValue(target);
    m_fillAnimation.start();
}

void TrayHoverButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool enabled = isEnabled();
    const bool pressed = enabled && isDown();
    if (pressed)
        painter.setOpacity(0.75);
    // A disabled button shows no fill even under the pointer, and a pressed one shows it in full
    // even if the fade has not finished.
    const qreal fill = !enabled ? 0.0 : pressed ? 1.0 : m_fill;
    if (fill > 0) {
        QColor hover = TrayColors::hover();
        // This replaces whatever alpha the hover colour had, so a fill of 1 paints it opaque.
        hover.setAlphaF(float(fill));
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 6, 6);
        painter.fillPath(shape, hover);
    }
    QRect label = rect().adjusted(horizontalInset, verticalInset, -horizontalInset, -verticalInset);
    if (!icon().isNull()) {
        if (text().isEmpty()) {
            // With no title, the icon gets the whole area inside the insets.
            icon().paint(&painter, label);
            return;
        }
        // A symbol before the title, both at the leading edge.
        const QRect symbol(label.left(), label.center().y() - iconSize().height() / 2, iconSize().width(),
                           iconSize().height());
        icon().paint(&painter, symbol);
        // QRect::right() is the last pixel inside, hence the extra 1: a symbol at 5 and 16 wide
        // ends at 20, so the title starts at 26.
        label.setLeft(symbol.right() + 1 + iconSpacing);
    }
    const QColor idle = m_tint.isValid() ? m_tint : TrayColors::secondaryText();
    // A valid tint wins in every state, disabled included. Otherwise the text colour switches at
    // once on hover, while the fill behind it may still be fading.
    painter.setPen(m_tint.isValid() ? m_tint : enabled && m_hovered ? TrayColors::text() : idle);
    painter.drawText(label, Qt::AlignVCenter | (icon().isNull() ? Qt::AlignHCenter : Qt::AlignLeft), text());
}

} // namespace glimpsehold
