/*
 * Draws a checkable icon button with an optional count badge. setSelected() changes the checked
 * state and the symbol together, and labelColor() reads that state. setBadge() stores the text,
 * and paintLabel() lets the base class paint first, then fills the capsule that badgeFrame()
 * measures.
 */
#include "library/RailButton.h"

#include "looks/ThemeLook.h"
#include "models/SystemColors.h"
#include "models/Theme.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>

namespace glimpsehold {

namespace {
constexpr int railSymbolSide = 20;
constexpr int badgeHeight = 15;
constexpr int badgePadding = 4;
constexpr QPointF badgeOffset{-3, 4}; // from the top-trailing corner

QFont badgeFont()
{
    QFont font = QApplication::font();
    font.setPixelSize(9);
    font.setBold(true);
    return font;
}
} // namespace

RailButton::RailButton(const QString &symbol, const QString &help, QWidget *parent)
    : ShellIconButton(symbol, frame, railSymbolSide, parent), m_outline(symbol)
{
    setCheckable(true);
    setHelp(help);
}

void RailButton::setSelected(bool selected)
{
    setChecked(selected);
    // Built from the stored outline name, so repeated calls do not add the suffix twice.
    setSymbol(selected ? m_outline + u".fill"_qs : m_outline);
}

void RailButton::setBadge(const std::optional<QString> &badge)
{
    // An unchanged badge causes no repaint.
    if (badge == m_badge)
        return;
    m_badge = badge;
    update();
}

QRectF RailButton::badgeFrame() const
{
    if (!m_badge)
        return {};
    const QFontMetricsF metrics(badgeFont());
    // At least as wide as high, so one narrow digit gives a 15 by 15 circle.
    const qreal width = std::max<qreal>(badgeHeight, metrics.horizontalAdvance(*m_badge) + 2 * badgePadding);
    // A count of three digits or more would lie across the symbol: it moves
    // into the very corner, where it covers less of it than two digits do.
    const qreal twoDigits = metrics.horizontalAdvance(u"00"_qs) + 2 * badgePadding;
    // That circle sits at x = 40 - 15 - 3 = 22, y = 4. A badge 25 wide, if that is more than two
    // digits take, sits at x = 15, y = 0.
    const QPointF offset = width > twoDigits ? QPointF() : badgeOffset;
    return {QPointF(frame.width() - width + offset.x(), offset.y()), QSizeF(width, badgeHeight)};
}

QColor RailButton::labelColor(const ThemeLook &look) const
{
    return isSelected() ? look.color(&ThemePalette::text, SystemColors::label())
                        : look.color(&ThemePalette::secondary, SystemColors::secondaryLabel());
}

void RailButton::paintLabel(QPainter &painter, const ThemeLook &look)
{
    ShellIconButton::paintLabel(painter, look);
    if (!m_badge)
        return;
    const QRectF badge = badgeFrame();
    QPainterPath capsule;
    capsule.addRoundedRect(badge, badge.height() / 2, badge.height() / 2);
    painter.fillPath(capsule, look.color(&ThemePalette::accent, SystemColors::accent()));
    painter.setFont(badgeFont());
    painter.setPen(look(Theme::onAccent(look.theme())));
    painter.drawText(badge, Qt::AlignCenter, *m_badge);
}

} // namespace glimpsehold
