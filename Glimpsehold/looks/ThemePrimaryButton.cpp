/*
 * Draws a push button by hand: each paint takes the colours for the current enabled and pressed
 * state, then layers the fill, the pressed line, the focus ring and the label. The size hint and
 * the label's rectangle use the same padding function, so the text fits when the button has its
 * hinted size. A theme change needs only a repaint, since no colours are stored.
 */
#include "looks/ThemePrimaryButton.h"

#include "looks/FocusRing.h"
#include "looks/ThemeRuntime.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace glimpsehold {

namespace {
constexpr double focusRingInset = 2;
} // namespace

ThemePrimaryButton::ThemePrimaryButton(const QString &text, QWidget *parent)
    : QAbstractButton(parent)
{
    setText(text);
    // Layouts then hold the button at exactly its size hint, in both directions.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&ThemeRuntime::shared(), &ThemeRuntime::selectedChanged, this, qOverload<>(&QWidget::update));
}

void ThemePrimaryButton::setControlSize(ControlSize size)
{
    if (size == m_controlSize)
        return;
    m_controlSize = size;
    // The padding follows the control size, so the layout must ask for the hint again; a repaint
    // alone would keep the old geometry.
    updateGeometry();
    update();
}

QSize ThemePrimaryButton::sizeHint() const
{
    const QMarginsF padding = ThemePrimaryButtonStyle::padding(m_controlSize);
    const QSizeF label = fontMetrics().size(Qt::TextSingleLine, text());
    // Rounded up so a fractional size never cuts the label. A 40 by 16 label at regular size gives
    // 40 + 12 + 12 = 64 by 16 + 6 + 6 = 28.
    return QSize(int(std::ceil(label.width() + padding.left() + padding.right())),
                 int(std::ceil(label.height() + padding.top() + padding.bottom())));
}

void ThemePrimaryButton::paintEvent(QPaintEvent *)
{
    const ThemePrimaryButtonStyle::Colors colors =
        ThemePrimaryButtonStyle::colors(ThemeLook(this), isEnabled(), isDown());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double radius = ThemePrimaryButtonStyle::cornerRadius;
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), radius, radius);
    painter.fillPath(shape, colors.fill);
    if (colors.line.alpha() > 0) {
        // Stroked inside the edge: the line's centre sits half a line inside.
        const double inset = ThemePrimaryButtonStyle::pressedLineWidth / 2;
        QPainterPath line;
        // The radius shrinks with the inset, here 8 - 0.5 = 7.5, so the line's curve stays
        // concentric with the button's corner.
        line.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), radius - inset, radius - inset);
        painter.strokePath(line, QPen(colors.line, ThemePrimaryButtonStyle::pressedLineWidth));
    }
    // The accent ring of other controls would vanish on the accent fill: a
    // ring in the label's colour, which stands out from the fill in every
    // theme, just inside the edge.
    if (FocusRing::isShown(this)) {
        const double inset = focusRingInset;
        FocusRing::paint(painter, QRectF(rect()).adjusted(inset, inset, -inset, -inset), radius - inset,
                         colors.label);
    }
    painter.setPen(colors.label);
    painter.drawText(QRectF(rect()).marginsRemoved(ThemePrimaryButtonStyle::padding(m_controlSize)),
                     Qt::AlignCenter | Qt::TextSingleLine, text());
}

} // namespace glimpsehold
