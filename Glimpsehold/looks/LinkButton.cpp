/*
 * Lays out a square symbol as tall as the font with one line of text beside it, all measured from
 * the current font metrics. The size hint, the eliding and the painting share textLeft(), so they
 * agree on where the text starts.
 */
#include "looks/LinkButton.h"

#include "looks/FocusRing.h"
#include "looks/Symbols.h"
#include "looks/ThemeLook.h"

#include <QPainter>

namespace glimpsehold {

namespace {
constexpr int spacing = 5;
constexpr int padding = 3; // room for the focus ring around the content
constexpr qreal focusRadius = 4;
} // namespace

LinkButton::LinkButton(const QString &symbol, const QString &text, QWidget *parent)
    : QAbstractButton(parent), m_symbol(symbol)
{
    setText(text);
    setAccessibleName(text);
    // Tab reaches the button, but a click does not take the focus from another widget.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(&ThemeRuntime::shared(), &ThemeRuntime::selectedChanged, this, qOverload<>(&QWidget::update));
}

int LinkButton::textLeft() const
{
    return fontMetrics().height() + spacing; // flush left, in line with the text around it
}

QString LinkButton::shownText() const
{
    // Held at 0 for narrow buttons: at the minimum width, a font 16 high leaves 19 - 21 - 3 = -5.
    return fontMetrics().elidedText(text(), Qt::ElideRight, std::max(0, width() - textLeft() - padding));
}

QSize LinkButton::sizeHint() const
{
    // A font 16 high with text 50 wide gives 21 + 50 + 3 + 1 = 75 by 22.
    return {textLeft() + fontMetrics().horizontalAdvance(text()) + padding + 1, fontMetrics().height() + 2 * padding};
}

QSize LinkButton::minimumSizeHint() const
{
    return {padding + fontMetrics().height(), fontMetrics().height() + 2 * padding};
}

void LinkButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ThemeLook look(this);
    QColor color = look.accent();
    if (isDown())
        color.setAlphaF(color.alphaF() * 0.7f);
    const int side = fontMetrics().height();
    const QRectF symbol(0, (height() - side) / 2.0, side, side);
    Symbols::paint(painter, symbol.adjusted(1, 1, -1, -1), m_symbol, color);
    painter.setFont(font());
    painter.setPen(color);
    painter.drawText(QRect(textLeft(), 0, width() - textLeft() - padding, height()), Qt::AlignLeft | Qt::AlignVCenter,
                     shownText());
    if (FocusRing::isShown(this))
        FocusRing::paint(painter, QRectF(rect()), focusRadius, look);
}

} // namespace glimpsehold
