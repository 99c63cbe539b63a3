/*
 * Draws the status bar's text buttons: a symbol, an optional count in semibold digits and a label,
 * laid out left to right. sizeHint and paintEvent walk the same sequence of inset, symbol, count
 * and label, so a change to one needs the matching change in the other. StatusChip adds a hover
 * background through paintBackground, which paintEvent calls before the content so that it lies
 * beneath. The chip's animation writes m_hover and requests a repaint, and painting reads m_hover
 * as the strength of the fade.
 */
#include "library/StatusItemButton.h"

#include "library/StatusBarTexts.h"
#include "looks/FocusRing.h"
#include "looks/Symbols.h"
#include "looks/TextStyles.h"
#include "looks/ThemeLook.h"
#include "models/Animation.h"
#include "models/SystemColors.h"
#include "models/Theme.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace glimpsehold {

namespace {
constexpr int statusSymbolSide = 12;
constexpr qreal chipRadius = 5;
// A plain button keeps room for its focus ring beside its content: the ring
// ran through the text's last letter.
constexpr int focusRingRoom = int(FocusRing::width) + 2;
} // namespace

StatusItemButton::StatusItemButton(const QString &symbol, const QString &text, QWidget *parent)
    : QAbstractButton(parent), m_symbol(symbol)
{
    setText(text);
    setFont(barFont());
    setFocusPolicy(Qt::TabFocus);
}

QFont StatusItemButton::barFont()
{
    return TextStyles::font(TextStyle::subheadline);
}

void StatusItemButton::setSymbol(const QString &symbol)
{
    if (symbol == m_symbol)
        return;
    m_symbol = symbol;
    update();
}

void StatusItemButton::setCount(std::optional<qsizetype> count)
{
    // No count and a count of zero differ: zero is drawn as "0" and takes up width.
    if (count == m_count)
        return;
    m_count = count;
    // The digits are part of sizeHint, so the layout must hear of the change too.
    updateGeometry();
    update();
}

void StatusItemButton::setHorizontalPadding(int padding)
{
    m_padding = padding;
    updateGeometry();
}

QFont StatusItemButton::countFont() const
{
    QFont semibold = font();
    semibold.setWeight(QFont::DemiBold);
    return semibold;
}

QString StatusItemButton::countText() const
{
    return m_count ? QString::number(*m_count) : QString();
}

void StatusItemButton::changeEvent(QEvent *event)
{
    QAbstractButton::changeEvent(event);
    // The size hint is measured with the current font, so it is stale once the font changes.
    if (event->type() == QEvent::FontChange)
        updateGeometry();
}

QSize StatusItemButton::sizeHint() const
{
    // A 50 pixel label and a 14 pixel count give 12 + 50 + 14 = 76, plus two spacings and two
    // insets; without the count it is 62, one spacing and two insets.
    int width = statusSymbolSide + spacing + fontMetrics().horizontalAdvance(text());
    if (m_count)
        width += QFontMetrics(countFont()).horizontalAdvance(countText()) + spacing;
    return {width + 2 * contentInset(), chipHeight};
}

int StatusItemButton::contentInset() const
{
    // A padding smaller than the ring's room, 0 for instance, is raised to it.
    return std::max(m_padding, focusRingRoom);
}

QColor StatusItemButton::contentColor(const ThemeLook &look) const
{
    return look(Theme::Shell::statusText);
}

void StatusItemButton::paintBackground(QPainter &, const ThemeLook &) {}

void StatusItemButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ThemeLook look(this);
    paintBackground(painter, look);

    const QColor color = contentColor(look);
    qreal x = contentInset();
    const QRectF symbol(x, (height() - statusSymbolSide) / 2.0, statusSymbolSide, statusSymbolSide);
    Symbols::paint(painter, symbol, m_symbol, color);
    x = symbol.right() + spacing;
    if (m_count) {
        painter.setFont(countFont());
        painter.setPen(look.color(&ThemePalette::text, SystemColors::label()));
        const QString digits = countText();
        painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, digits);
        x += QFontMetricsF(countFont()).horizontalAdvance(digits) + spacing;
    }
    painter.setFont(font());
    painter.setPen(color);
    painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    if (FocusRing::isShown(this))
        FocusRing::paint(painter, QRectF(rect()), chipRadius, look);
}

StatusChip::StatusChip(const QString &symbol, const QString &label, const QString &help, QWidget *parent)
    : StatusItemButton(symbol, label, parent), m_label(label)
{
    setCheckable(true);
    setHorizontalPadding(chipPadding);
    setToolTip(help);
    setAccessibleDescription(help);
    setAttribute(Qt::WA_Hover);
    const Animation fade = Animations::easeOut(std::chrono::milliseconds(120));
    m_hoverAnimation.setEasingCurve(fade.easing);
    m_hoverAnimation.setDuration(int(fade.duration.count()));
    connect(&m_hoverAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_hover = value.toReal();
        update();
    });
    // Relies on m_label, set in the initializer list, and gives the chip a count and an accessible
    // name from the start.
    setCountShown(0);
}

void StatusChip::setCountShown(qsizetype count)
{
    setCount(count);
    setAccessibleName(StatusBarTexts::countChip(count, m_label));
}

void StatusChip::enterEvent(QEnterEvent *event)
{
    setHovered(true);
    StatusItemButton::enterEvent(event);
}

void StatusChip::leaveEvent(QEvent *event)
{
    setHovered(false);
    StatusItemButton::leaveEvent(event);
}

void StatusChip::setHovered(bool hovered)
{
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    m_hoverAnimation.stop();
    // Starting from the current strength avoids a jump: a pointer that leaves at 0.4 fades from
    // 0.4 to 0, not from 1.
    m_hoverAnimation.setStartValue(m_hover);
    m_hoverAnimation.setEndValue(hovered ? 1.0 : 0.0);
    m_hoverAnimation.start();
}

void StatusChip::paintBackground(QPainter &painter, const ThemeLook &look)
{
    if (m_hover <= 0)
        return;
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), chipRadius, chipRadius);
    QColor fill = look(Theme::Shell::hover);
    fill.setAlphaF(float(fill.alphaF() * m_hover));
    painter.fillPath(shape, fill);
    // The edge lies inside the shape, at twice the border colour's opacity.
    QColor edge = look(Theme::Shell::panelBorder);
    // The cap comes before the fade: an edge opacity of 0.7 doubles to 1.4, is cut to 1.0 and at
    // half hover gives 0.5.
    edge.setAlphaF(float(std::min(1.0, edge.alphaF() * 2.0) * m_hover));
    QPainterPath inner;
    // The 1 pixel pen is centred on its path, so an inset of half a pixel keeps the whole stroke
    // within the chip.
    inner.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), chipRadius - 0.5, chipRadius - 0.5);
    painter.strokePath(inner, QPen(edge, 1));
}

} // namespace glimpsehold
