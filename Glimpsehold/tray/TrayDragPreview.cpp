/*
 * Paints the drag picture onto a transparent canvas: the cards from back to front, each with
 * shadow, ground, thumbnail and border, then the count badge over them. The small functions give
 * the number of cards, their places and the badge text, and image() does the painting with them.
 * Positions are in logical pixels within imageSize, whatever the display's scale.
 */
#include "tray/TrayDragPreview.h"

#include "looks/TextStyles.h"
#include "looks/ThemeLook.h"
#include "models/Theme.h"
#include "services/images/ThumbnailLoader.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace glimpsehold::TrayDragPreview {

namespace {

constexpr qreal previewCardRadius = 12;
constexpr QSizeF previewCardSize{152, 104};
constexpr qreal previewCardStep = 7;
// Three cards have to fit the 194 by 152 image: the front one spans x 12 to 164 and y 30 to 134,
// the third x 26 to 178 and y 16 to 120, which leaves room for the shadows.
constexpr QPointF previewFrontCardOrigin{12, 30};
constexpr int previewPixels = 400; // thumbnails read uncached, at most three
constexpr qreal previewBadgeHeight = 25;
constexpr qreal previewBadgePadding = 10;
constexpr qreal previewBadgeBottomMargin = 8;

// A soft drop shadow under a card: a few widening layers, faint each.
void paintCardShadow(QPainter &painter, const QPainterPath &card)
{
    painter.save();
    painter.translate(0, 3);
    // The strokes are 8, 6, 4 and 2 wide and centred on the outline, so they overlap and darken
    // towards the edge. Their inner halves disappear under the card's fill, painted afterwards.
    for (int layer = 4; layer >= 1; --layer) {
        painter.setPen(QPen(QColor::fromRgbF(0, 0, 0, 0.22f / 4), layer * 2.0));
        painter.drawPath(card);
    }
    painter.restore();
}

} // namespace

int cardCount(qsizetype fileCount)
{
    // Clamped before the conversion to int, so a huge count cannot overflow; no files give no
    // cards.
    return int(std::clamp<qsizetype>(fileCount, 0, maximumCards));
}

QRectF cardRect(int index)
{
    return {previewFrontCardOrigin + QPointF(previewCardStep * index, -previewCardStep * index), previewCardSize};
}

QString badgeText(qsizetype fileCount)
{
    return fileCount > 1 ? u"%1 captures"_qs.arg(fileCount) : QString();
}

QImage image(const QStringList &files, const ThemeLook &look, qreal devicePixelRatio)
{
    // At a ratio of 2 the canvas has 388 by 304 pixels, yet the painter goes on working in 194 by
    // 152. A new QImage is uninitialised, hence the transparent fill.
    QImage canvas(imageSize * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    canvas.setDevicePixelRatio(devicePixelRatio);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);

    // Back to front, so the first file's card covers the others.
    for (int index = cardCount(files.size()) - 1; index >= 0; --index) {
        const QRectF card = cardRect(index);
        QPainterPath shape;
        shape.addRoundedRect(card, previewCardRadius, previewCardRadius);
        paintCardShadow(painter, shape);
        painter.fillPath(shape, look(Theme::Shell::panel));
        if (const auto thumbnail = ThumbnailLoader::quickThumbnail(files.at(index), previewPixels);
            thumbnail && !thumbnail->isNull()) {
            // The whole thumbnail is fitted, not cropped: one of 400 by 200 becomes 152 by 76,
            // with 14 of the panel colour above and below.
            QSizeF fitted = thumbnail->size();
            fitted.scale(card.size(), Qt::KeepAspectRatio);
            QRectF target(QPointF(), fitted);
            target.moveCenter(card.center());
            painter.save();
            // Undone by restore(), or the border and the later cards would be clipped to this
            // card.
            painter.setClipPath(shape);
            painter.drawImage(target, *thumbnail);
            painter.restore();
        }
        painter.strokePath(shape, QPen(look(Theme::Shell::panelBorder), 1));
    }

    if (const QString text = badgeText(files.size()); !text.isEmpty()) {
        const QFont font = TextStyles::font(11, QFont::DemiBold);
        const QSizeF textSize = QFontMetricsF(font).size(Qt::TextSingleLine, text);
        const qreal width = textSize.width() + 2 * previewBadgePadding;
        const qreal frontRight = cardRect(0).right();
        // Its right edge is the front card's, 164. It spans y 119 to 144, so it hangs 10 below
        // that card.
        const QRectF badge(frontRight - width, imageSize.height() - previewBadgeBottomMargin - previewBadgeHeight, width, previewBadgeHeight);
        QPainterPath pill;
        pill.addRoundedRect(badge, previewBadgeHeight / 2, previewBadgeHeight / 2);
        painter.fillPath(pill, look.accent());
        painter.setFont(font);
        painter.setPen(look(Theme::onAccent));
        painter.drawText(QRectF(badge.left() + previewBadgePadding, badge.center().y() - textSize.height() / 2,
                                textSize.width(), textSize.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, text);
    }
    return canvas;
}

} // namespace glimpsehold::TrayDragPreview
