/*
 * Card and ElidedLabel look up their theme colours at each paint, so a repaint is enough to show a
 * new theme. Card draws its box through paintRoundedBox(), while ElidedLabel keeps the whole text
 * and shortens it to its current width as it paints. label() sets up a ThemedLabel instead of
 * drawing anything itself.
 */
#include "shared/NamingForm.h"

#include "models/Theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace glimpsehold::NamingForm {

Card::Card(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(cardPadding, cardPadding, cardPadding, cardPadding);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void paintRoundedBox(QPainter &painter, const QRectF &box, double radius, const QBrush &fill, const QColor &edge)
{
    painter.setRenderHint(QPainter::Antialiasing);
    if (fill.style() != Qt::NoBrush) {
        QPainterPath shape;
        shape.addRoundedRect(box, radius, radius);
        painter.fillPath(shape, fill);
    }
    // The line lies inside the edge.
    QPainterPath line;
    // A pen of width 1 reaches half a unit to each side of its path: for a box from 0 to 100 the
    // path runs from 0.5 to 99.5, so the stroke ends exactly at the box's edge. The radius shrinks
    // by the same half, 12 to 11.5 on a card, to keep the corners parallel.
    line.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
    painter.strokePath(line, QPen(edge, 1));
}

void Card::paintEvent(QPaintEvent *)
{
    const ThemeLook look(this);
    QPainter painter(this);
    paintRoundedBox(painter, QRectF(rect()), cardCornerRadius, look(Theme::Group::background),
                    look(Theme::Group::border));
}

ElidedLabel::ElidedLabel(Qt::TextElideMode mode, ThemedLabel::Tone tone, QWidget *parent)
    : QWidget(parent), m_mode(mode), m_tone(std::move(tone))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(&ThemeRuntime::shared(), &ThemeRuntime::selectedChanged, this, qOverload<>(&QWidget::update));
}

void ElidedLabel::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    setToolTip(text);
    // The size hint's width follows the text, so the layout has to ask for it again.
    updateGeometry();
    update();
}

QString ElidedLabel::shownText() const
{
    return fontMetrics().elidedText(m_text, m_mode, width());
}

QSize ElidedLabel::sizeHint() const
{
    return {fontMetrics().horizontalAdvance(m_text), fontMetrics().height()};
}

QSize ElidedLabel::minimumSizeHint() const
{
    // Width 0 lets a layout squeeze the label below its text's width, which is what makes the text
    // elide.
    return {0, fontMetrics().height()};
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(m_tone(ThemeLook(this)));
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shownText());
}

ThemedLabel *label(const QString &text, QWidget *parent)
{
    auto *title = new ThemedLabel(text.toUpper(), TextStyle::caption, &ThemeLook::secondaryText, parent);
    QFont font = title->font();
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    return title;
}

} // namespace glimpsehold::NamingForm
