/*
 * Paints a badge with a symbol, a title and message lines as one centred column. paintEvent()
 * first adds up the heights from the font metrics, then walks y down from the top of the column.
 */
#include "tray/TrayEmptyState.h"

#include "looks/Symbols.h"
#include "looks/TextStyles.h"
#include "models/TrayColors.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace glimpsehold {

namespace {

constexpr qreal emptyBadgeSide = 40;
// Just short of half the side, 20, which would make a full circle.
constexpr qreal emptyBadgeRadius = 18;
constexpr qreal emptySymbolSide = 26;
constexpr qreal emptyItemSpacing = 8;
constexpr qreal emptyMessageLineSpacing = 3;

} // namespace

TrayEmptyState::TrayEmptyState(QWidget *parent) : QWidget(parent)
{
    // The texts are painted, not held in labels, so assistive technology learns them from here.
    setAccessibleName(title());
    setAccessibleDescription(message());
}

QString TrayEmptyState::title()
{
    return u"A little space for your captures"_qs;
}

QString TrayEmptyState::message()
{
    return u"Take a screenshot or drop images here.\nThey stay safe in your Inbox."_qs;
}

void TrayEmptyState::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont titleFont = TextStyles::font(13, QFont::Medium);
    const QFont messageFont = TextStyles::font(12, QFont::Normal);
    const QFontMetricsF titleMetrics(titleFont);
    const QFontMetricsF messageMetrics(messageFont);
    const QStringList lines = message().split(u'\n');
    // The gaps are one fewer than the lines: two lines of height 15 take 33.
    const qreal messageHeight = lines.size() * messageMetrics.height() + (lines.size() - 1) * emptyMessageLineSpacing;
    const qreal total = emptyBadgeSide + emptyItemSpacing + titleMetrics.height() + emptyItemSpacing + messageHeight;

    // In a widget lower than the column this is negative, and the column sticks out equally at top
    // and bottom.
    qreal y = (height() - total) / 2;
    const QRectF badge((width() - emptyBadgeSide) / 2, y, emptyBadgeSide, emptyBadgeSide);
    QPainterPath square;
    square.addRoundedRect(badge, emptyBadgeRadius, emptyBadgeRadius);
    painter.fillPath(square, TrayColors::hover());
    // Comes to 20.8 a side, which leaves 9.6 of the badge around it.
    QRectF symbol(0, 0, emptySymbolSide * 0.8, emptySymbolSide * 0.8);
    symbol.moveCenter(badge.center());
    Symbols::paint(painter, symbol, u"square.and.arrow.down", TrayColors::secondaryText());
    y += emptyBadgeSide + emptyItemSpacing;

    painter.setFont(titleFont);
    painter.setPen(TrayColors::text());
    painter.drawText(QRectF(0, y, width(), titleMetrics.height()), Qt::AlignHCenter, title());
    y += titleMetrics.height() + emptyItemSpacing;

    painter.setFont(messageFont);
    painter.setPen(TrayColors::secondaryText());
    // Drawn line by line, so that the spacing matches the height worked out above.
    for (const QString &line : lines) {
        painter.drawText(QRectF(0, y, width(), messageMetrics.height()), Qt::AlignHCenter, line);
        y += messageMetrics.height() + emptyMessageLineSpacing;
    }
}

} // namespace glimpsehold
