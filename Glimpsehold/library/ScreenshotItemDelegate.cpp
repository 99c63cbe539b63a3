/*
 * Paints a screenshot as a card or as a row and answers its size and tooltip. paint() skips items
 * outside the repaint region, clips to the cell and hands over to paintCard() or paintRow(). A
 * card's frame and thumbnail come from a picture cache whose keys name what they were drawn from,
 * while text, badges and focus ring are drawn directly each time. Painting and tooltips share the
 * same geometry functions, so a badge's help is found where the badge is drawn. Selection, names
 * and badges are asked for at paint time, so a change in them needs only a repaint.
 */
#include "library/ScreenshotItemDelegate.h"

#include "library/PictureCache.h"
#include "library/ScreenshotGridRules.h"
#include "shared/ScreenshotItemTexts.h"
#include "library/SoftShadow.h"
#include "library/ThumbnailRequests.h"
#include "looks/FocusRing.h"
#include "looks/Symbols.h"
#include "looks/TextStyles.h"
#include "looks/ThemeLook.h"
#include "looks/ThumbnailView.h"
#include "models/SystemColors.h"
#include "models/Theme.h"
#include "services/library/LibraryItemModel.h"
#include "services/library/LibraryModel.h"
#include "services/text/TextRecognitionCoordinator.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace glimpsehold {

namespace {

constexpr int cardTextSpacing = 4;
constexpr int cardTextInset = 3;
constexpr int cardTextBottom = 2;
constexpr qreal cardRadius = 14;
constexpr qreal thumbnailRadius = 9;
// The card's radius of 14 plus the outset of 3, which keeps the ring's corners parallel to the
// card's.
constexpr qreal ringRadius = 17;
constexpr int ringOutset = 3;
constexpr int badgeInset = 7;
constexpr int badgeSpacing = 5;
constexpr qreal hoverScale = 1.012;
constexpr int rowPadding = 10;
constexpr int rowSpacing = 10;
constexpr qreal rowRadius = 8;
constexpr int rowSymbolFrame = 26;
constexpr int rowSymbolSide = 15;
// A fixed width, so the sizes to the left of the dates end at the same place in each row.
constexpr int rowDateWidth = 58;
constexpr int rowSpacerMinimum = 8;

QFont cardTitleFont()
{
    return TextStyles::font(13, QFont::DemiBold);
}

QFont cardBadgeFont()
{
    QFont font = TextStyles::font(TextStyle::caption2);
    font.setWeight(QFont::Medium);
    return font;
}

// The item the keyboard is on, once the keyboard moved the focus in its window.
bool hasKeyboardFocus(const QStyleOptionViewItem &option)
{
    return option.state.testFlag(QStyle::State_HasFocus) && FocusRing::isKeyboardFocusShown(option.widget);
}

QPainterPath roundedFrame(const QRectF &frame, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(frame, radius, radius);
    return path;
}

QColor cardColorAt(QColor color, double opacity)
{
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

// `blur` is the shadow's full width, as designers give it; half of it lies outside the frame.
void paintCardShadow(QPainter &painter, const QRectF &frame, qreal radius, const QColor &color, qreal blur,
                     qreal offsetY)
{
    SoftShadow::paint(painter, frame.translated(0, offsetY), radius, color, blur / 2.0, 4);
}

// Reaches 2 + 2.5 = 4.5 pixels below the card, within the 7 its cell holds there, so it needs no
// fitting.
constexpr ScreenshotGridRules::Shadow restingShadow{5, 2};

QString colorKey(const QColor &color)
{
    // rgba() includes the alpha, so colours that differ only in opacity get different keys. The
    // hex digits come without leading zeros; the comma keeps two neighbouring colours from running
    // together.
    return QString::number(color.rgba(), 16) + u',';
}

// The colours a card's frame is drawn in; they name its picture too.
struct CardFrameColors {
    QColor background;
    QColor border;
    QColor shadow;
    QColor accent;

    // Must name each colour paintCardFrame() uses. One left out would let a cached frame keep its
    // old look after that colour changed.
    [[nodiscard]] QString key() const
    {
        return colorKey(background) + colorKey(border) + colorKey(shadow) + colorKey(accent);
    }
};

// The selection ring with its glow, the shadow, the surface and its border.
void paintCardFrame(QPainter &painter, const QRectF &card, bool selected, bool hovered, const CardFrameColors &colors)
{
    if (selected) {
        const QRectF ring = card.adjusted(-ringOutset, -ringOutset, ringOutset, ringOutset);
        // The glow comes from the ring's line: it must not tint the card's own surface,
        // which is translucent in some looks.
        QPainterPath outside;
        // The painter's window is the whole area it draws on; taking the card out of it leaves a
        // clip of everything around the card.
        outside.addRect(QRectF(painter.window()));
        painter.save();
        painter.setClipPath(outside.subtracted(roundedFrame(card, cardRadius)));
        paintCardShadow(painter, ring, ringRadius, cardColorAt(colors.accent, 0.35), 6, 0);
        painter.restore();
        // The ring's frame lies 3 pixels outside the card. Moving the path in by 1 puts a 2 pixel
        // line between 1 and 3 pixels outside, so a 1 pixel gap remains between card and ring.
        painter.strokePath(roundedFrame(ring.adjusted(1, 1, -1, -1), ringRadius - 1), QPen(colors.accent, 2));
    }
    // Picks the shadow's size only; the caller has already chosen the matching colour in `colors`.
    const ScreenshotGridRules::Shadow shadow = hovered ? ScreenshotItemDelegate::hoverShadow() : restingShadow;
    paintCardShadow(painter, card, cardRadius, colors.shadow, shadow.blur, shadow.offsetY);
    painter.fillPath(roundedFrame(card, cardRadius), colors.background);
    const QColor border = selected ? cardColorAt(colors.accent, 0.45) : colors.border;
    // Half a pixel inside the edge, a 1 pixel pen covers just the card's outermost pixel. It comes
    // after the fill, which would otherwise paint over it.
    painter.strokePath(roundedFrame(card.adjusted(0.5, 0.5, -0.5, -0.5), cardRadius - 0.5), QPen(border, 1));
}

// The thumbnail in its rounded frame, with its border.
void paintRoundedThumbnail(QPainter &painter, const QRectF &frame, qreal ratio, const QImage &image, bool failed,
                           const ThemeLook &look)
{
    ThumbnailView::paintRounded(painter, frame, thumbnailRadius, ratio, image, true, failed, look);
    // The border's straight runs are filled and its corners stroked inside
    // their own squares: stroked whole, the outline spans over 100 rows, and
    // Qt hands such a blend to its thread pool and waits for it.
    const QColor border = look(Theme::Card::border);
    const QPainterPath outline = roundedFrame(frame.adjusted(0.5, 0.5, -0.5, -0.5), thumbnailRadius - 0.5);
    const qreal side = thumbnailRadius;
    // The straight runs stop where the corner squares begin: a frame 200 wide has 182 between two
    // squares of 9. Strips and squares do not overlap, so a translucent border is not blended
    // twice.
    const qreal across = frame.width() - 2 * side;
    const qreal down = frame.height() - 2 * side;
    painter.fillRect(QRectF(frame.left() + side, frame.top(), across, 1), border);
    painter.fillRect(QRectF(frame.left() + side, frame.bottom() - 1, across, 1), border);
    painter.fillRect(QRectF(frame.left(), frame.top() + side, 1, down), border);
    painter.fillRect(QRectF(frame.right() - 1, frame.top() + side, 1, down), border);
    for (const QPointF &corner : {frame.topLeft(), QPointF(frame.right() - side, frame.top()),
                                  QPointF(frame.left(), frame.bottom() - side),
                                  QPointF(frame.right() - side, frame.bottom() - side)}) {
        // Each corner needs its own save and restore: the clips intersect, so the second corner's
        // square would meet the first one's in nothing. Intersecting also keeps the clip set by
        // the caller.
        painter.save();
        painter.setClipRect(QRectF(corner, QSizeF(side, side)), Qt::IntersectClip);
        painter.strokePath(outline, QPen(border, 1));
        painter.restore();
    }
}

// Where each badge sits: down the thumbnail's top-trailing corner.
QList<QRectF> cardBadgeFrames(const QRectF &thumbnail, const QList<ScreenshotItemTexts::CardBadge> &badges)
{
    const QFontMetricsF metrics(cardBadgeFont());
    const qreal side = metrics.height();
    const qreal height = side + 6;
    QList<QRectF> frames;
    qreal y = thumbnail.top() + badgeInset;
    for (const ScreenshotItemTexts::CardBadge &badge : badges) {
        const qreal width = 7 + side + 3 + metrics.horizontalAdvance(badge.title) + 7;
        frames << QRectF(thumbnail.left() + thumbnail.width() - badgeInset - width, y, width, height);
        y += height + badgeSpacing;
    }
    return frames;
}

void paintCardBadges(QPainter &painter, const QRectF &thumbnail, const QList<ScreenshotItemTexts::CardBadge> &badges,
                     const ThemeLook &look)
{
    painter.setFont(cardBadgeFont());
    const QList<QRectF> frames = cardBadgeFrames(thumbnail, badges);
    for (qsizetype i = 0; i < badges.size(); ++i) {
        const ScreenshotItemTexts::CardBadge &badge = badges.at(i);
        const QRectF &frame = frames.at(i);
        const QColor tint = badge.tint == ScreenshotItemTexts::CardBadge::Tint::destructive
                                ? look.color(&ThemePalette::destructive, SystemColors::red())
                                : look.color(&ThemePalette::secondary, SystemColors::secondaryLabel());
        // Takes back the 6 that cardBadgeFrames() added to the text height. The 7s and 3s below
        // repeat its sums too, so a change there must be made here as well, or symbol and title
        // leave their places.
        const qreal side = frame.height() - 6;
        painter.fillPath(roundedFrame(frame, frame.height() / 2), look(Theme::Shell::panel));
        Symbols::paint(painter, QRectF(frame.left() + 7, frame.top() + 3, side, side), badge.symbol, tint);
        painter.setPen(tint);
        painter.drawText(frame.adjusted(7 + side + 3, 0, -7, 0), Qt::AlignLeft | Qt::AlignVCenter, badge.title);
    }
}

} // namespace

// Keeps references to the library, the text recognition and the thumbnails, so these must outlive
// the delegate. `isSelected` is called on each paint and its answer is not stored.
ScreenshotItemDelegate::ScreenshotItemDelegate(LibraryModel &library, TextRecognitionCoordinator &textRecognition,
                                               ThumbnailRequests &thumbnails,
                                               std::function<bool(const QUuid &)> isSelected, QObject *parent)
    : QStyledItemDelegate(parent), m_library(library), m_textRecognition(textRecognition), m_thumbnails(thumbnails),
      m_isSelected(std::move(isSelected)), m_pictures(std::make_unique<PictureCache>(pictureByteLimit))
{
}

// Defined here, where PictureCache is a complete type, as the unique_ptr needs for deleting it.
ScreenshotItemDelegate::~ScreenshotItemDelegate() = default;

ScreenshotGridRules::Shadow ScreenshotItemDelegate::hoverShadow()
{
    // The lifted card's shadow reaches 13 pixels below it; its cell holds 7
    // around the card, the hover zoom takes one of them and the smoothing of
    // the shadow's edge another.
    constexpr ScreenshotGridRules::Shadow lifted{14, 6};
    // 14 / 2 - 2 leaves 5, so the shadow shrinks by 5/13, to a blur of about 5.4 and an offset of
    // about 2.3.
    constexpr double room = ScreenshotGridRules::columnSpacing / 2 - 2;
    return ScreenshotGridRules::fittedShadow(lifted, room);
}

void ScreenshotItemDelegate::releasePictures()
{
    // Costs only time: the next paint of a card draws its frame and thumbnail again through the
    // same keys.
    m_pictures->clear();
}

// Adds up the card from top to bottom in the steps paintCard() takes. The two text lines follow
// their font metrics, so a change to a font or to a step must reach both places, or the text no
// longer fits the card.
int ScreenshotItemDelegate::cardHeight()
{
    const int title = QFontMetrics(cardTitleFont()).height();
    const int meta = QFontMetrics(TextStyles::font(TextStyle::caption)).height();
    return cardPadding + thumbnailHeight + cardPadding + title + cardTextSpacing + meta + cardTextBottom + cardPadding;
}

// Takes half the spacing off each side, so two neighbouring cells leave 14 between their cards: a
// cell of 204 holds a card of 190. The vertical gap comes out right because rowSpacing equals
// columnSpacing.
QRect ScreenshotItemDelegate::cardFrame(const QRect &cell)
{
    const int half = ScreenshotGridRules::columnSpacing / 2;
    return cell.adjusted(half, half, -half, -half);
}

QRect ScreenshotItemDelegate::thumbnailFrame(const QRect &cell)
{
    const QRect card = cardFrame(cell);
    return {card.left() + cardPadding, card.top() + cardPadding, card.width() - 2 * cardPadding, thumbnailHeight};
}

// Serves both painting and tooltips, so the badges tested under the pointer come from the same
// rule as those on the card.
QList<ScreenshotItemTexts::CardBadge> ScreenshotItemDelegate::badges(const QUuid &id) const
{
    return ScreenshotItemTexts::cardBadges(m_library.missingExports().contains(id),
                                           m_library.missingOriginals().contains(id), m_textRecognition.status(id));
}

// `cell` and `pointer` are both in viewport coordinates. A row has no badges and gives just the
// name; on a card, a badge's own help goes before the card's general text, and a badge without
// help falls through to it.
QString ScreenshotItemDelegate::toolTip(const QModelIndex &index, const QRect &cell, const QPoint &pointer) const
{
    const auto record = index.data(LibraryItemModel::RecordRole).value<ScreenshotRecord>();
    const QString name = m_library.displayName(record);
    if (m_layout == FileLayout::list)
        return name;
    // A badge with help of its own ("No text" says why) tells it where it sits.
    const QList<ScreenshotItemTexts::CardBadge> shown = badges(record.id);
    const QList<QRectF> frames = cardBadgeFrames(thumbnailFrame(cell), shown);
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (!shown.at(i).help.isEmpty() && frames.at(i).contains(pointer))
            return shown.at(i).help;
    }
    return ScreenshotItemTexts::cardTooltip(name, record.note, record.pixelWidth, record.pixelHeight);
}

bool ScreenshotItemDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                       const QModelIndex &index)
{
    if (event->type() != QEvent::ToolTip || !index.isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    // With the item's rectangle given, Qt hides the tip once the pointer leaves the item.
    QToolTip::showText(event->globalPos(), toolTip(index, option.rect, event->pos()), view->viewport(),
                       option.rect);
    return true;
}

// The same for each item of a layout, whatever its record. A card's width gains the spacing here
// that cardFrame() takes off again; a row fills its whole item.
QSize ScreenshotItemDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    if (m_layout == FileLayout::list)
        return {m_itemWidth, rowHeight};
    return {m_itemWidth + ScreenshotGridRules::columnSpacing, cardHeight() + ScreenshotGridRules::rowSpacing};
}

void ScreenshotItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    // An empty region means no limit. Two changed cards far apart span a bounding rectangle full
    // of unchanged ones; this test passes over those before their thumbnails are asked for.
    if (!m_paintRegion.isEmpty() && !m_paintRegion.intersects(option.rect))
        return;
    // The clip, the hover zoom and the pens set below would otherwise carry over to the next item
    // painted.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The cached pictures are drawn at their own size. Smoothing would not
    // change a pixel of them, but it sends each draw down Qt's general path,
    // which hands the blend to its thread pool and waits: on a busy machine,
    // a wait for other threads to be scheduled with every card painted.
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    // Nothing outside the cell: a repaint of one item must leave no trace.
    painter->setClipRect(option.rect);
    if (m_layout == FileLayout::list)
        paintRow(*painter, option, index);
    else
        paintCard(*painter, option, index);
    painter->restore();
}

void ScreenshotItemDelegate::paintCard(QPainter &painter, const QStyleOptionViewItem &option,
                                       const QModelIndex &index) const
{
    const auto record = index.data(LibraryItemModel::RecordRole).value<ScreenshotRecord>();
    const ThemeLook look(option.widget);
    const bool selected = m_isSelected(record.id);
    const bool hovered = option.state.testFlag(QStyle::State_MouseOver);
    const QRect cell = option.rect;
    const QRectF card = cardFrame(option.rect);
    const qreal ratio = painter.device()->devicePixelRatioF();

    // Zooms around the card's centre: a card 200 wide grows by 1.2 pixels on each side. The
    // transform applies to everything drawn after it, text and focus ring included, until paint()
    // restores the painter. The pictures are then no longer drawn at their own size, so smoothing
    // is needed again.
    if (hovered && !m_reduceMotion) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.translate(card.center());
        painter.scale(hoverScale, hoverScale);
        painter.translate(-card.center());
    }
    // Shadows, ring and surface look alike on every card of one size and state.
    const CardFrameColors colors{look(Theme::Card::background), look(Theme::Card::border),
                                 look(hovered ? Theme::Card::hoverShadow : Theme::Card::shadow),
                                 look.color(&ThemePalette::accent, SystemColors::accent())};
    // The two flags take one digit each: "10" is selected and not hovered. No record id goes in,
    // so cards in the same state share one picture; size and pixel ratio are passed beside the
    // key.
    const QString frameKey = u"frame|"_qs + QString::number(selected) + QString::number(hovered) + u'|' +
                             colors.key();
    painter.drawPixmap(cell.topLeft(),
                       m_pictures->picture(frameKey, cell.size(), ratio, [&](QPainter &picture) {
                           // The picture covers the whole cell, since shadow and ring lie outside
                           // the card. It has its own origin, so the card's frame is worked out
                           // from a cell at 0, 0.
                           paintCardFrame(picture, cardFrame(QRect(QPoint(), cell.size())), selected, hovered,
                                          colors);
                       }));

    // The thumbnail, rounded and scaled once for each image and size.
    const QRect thumbnail = thumbnailFrame(cell);
    const QString path = index.data(LibraryItemModel::OriginalPathRole).toString();
    const ThumbnailRequests::Answer answer = m_thumbnails.thumbnail(path);
    // The image's cache key, not its path, names the picture, so a new image for the same file is
    // drawn afresh. Without an image, the cards that wait share one picture per size, as do those
    // that failed; the latter also carry a text colour, so a change of theme draws them anew.
    const QString content = answer.image  ? QString::number(answer.image->cacheKey())
                            : answer.failed ? u"failed|"_qs + colorKey(look.secondaryText())
                                            : u"waiting"_qs;
    const QString thumbnailKey = u"thumbnail|"_qs + content + u'|' + colorKey(look(Theme::Card::thumbnailBackdrop())) +
                                 colorKey(look(Theme::Card::border));
    painter.drawPixmap(thumbnail.topLeft(),
                       m_pictures->picture(thumbnailKey, thumbnail.size(), ratio, [&](QPainter &picture) {
                           paintRoundedThumbnail(picture, QRectF(QPointF(), thumbnail.size()), ratio,
                                                 answer.image.value_or(QImage()), answer.failed, look);
                       }));
    // Drawn over the thumbnail and kept out of its picture, because badges can change while the
    // image stays the same.
    paintCardBadges(painter, thumbnail, badges(record.id), look);
    if (hasKeyboardFocus(option))
        FocusRing::paint(painter, card, cardRadius, look);

    // Name, then capture type and time.
    const QFont titleFont = cardTitleFont();
    const QFont metaFont = TextStyles::font(TextStyle::caption);
    const int titleHeight = QFontMetrics(titleFont).height();
    // Starts where cardHeight() counts the title, below the thumbnail and one padding. A thumbnail
    // 170 wide leaves 164 for the text.
    const QRectF text(thumbnail.left() + cardTextInset, thumbnail.top() + thumbnailHeight + cardPadding,
                      thumbnail.width() - 2 * cardTextInset, titleHeight);
    painter.setFont(titleFont);
    painter.setPen(look.color(&ThemePalette::text, SystemColors::label()));
    // Cutting the middle keeps both ends of a long name readable. The width is rounded down, so
    // the shortened text does not exceed its frame.
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(titleFont).elidedText(m_library.displayName(record), Qt::ElideMiddle,
                                                        int(text.width())));
    painter.setFont(metaFont);
    painter.setPen(look.color(&ThemePalette::secondary, SystemColors::secondaryLabel()));
    const QRectF meta = text.translated(0, titleHeight + cardTextSpacing);
    // The moved rectangle still has the title's height, so the second line gets the height of its
    // own font.
    painter.drawText(QRectF(meta.topLeft(), QSizeF(meta.width(), QFontMetrics(metaFont).height())),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(metaFont).elidedText(
                         ScreenshotItemTexts::cardMetaLine(record.captureTypeLabel(), record.createdAt),
                         Qt::ElideRight, int(meta.width())));
}

// Draws directly, without the picture cache. The trailing columns are placed first because the
// name gets only the width they leave.
void ScreenshotItemDelegate::paintRow(QPainter &painter, const QStyleOptionViewItem &option,
                                      const QModelIndex &index) const
{
    const auto record = index.data(LibraryItemModel::RecordRole).value<ScreenshotRecord>();
    const ThemeLook look(option.widget);
    const bool selected = m_isSelected(record.id);
    const bool hovered = option.state.testFlag(QStyle::State_MouseOver);
    const QRectF row = option.rect;
    const QColor accent = look.color(&ThemePalette::accent, SystemColors::accent());

    // One fill is painted, not several on top of each other: selection goes before hover, and
    // hover before the plain surface.
    QColor fill = look(Theme::Card::background);
    if (selected)
        fill = look.color(&ThemePalette::selected, cardColorAt(accent, 0.16));
    else if (hovered)
        fill = look.color(&ThemePalette::hover, cardColorAt(look(SystemColors::label()), 0.06));
    painter.fillPath(roundedFrame(row, rowRadius), fill);
    if (selected)
        painter.strokePath(roundedFrame(row.adjusted(0.5, 0.5, -0.5, -0.5), rowRadius - 0.5),
                           QPen(cardColorAt(accent, 0.6), 1));

    if (hasKeyboardFocus(option))
        FocusRing::paint(painter, row, rowRadius, look);

    const QColor secondary = look.color(&ThemePalette::secondary, SystemColors::secondaryLabel());
    const QRectF inner = row.adjusted(rowPadding, 0, -rowPadding, 0);
    QRectF symbol(0, 0, rowSymbolSide, rowSymbolSide);
    // Centres the symbol of 15 in a frame of 26, so its middle lies 13 pixels from the row's inner
    // edge.
    symbol.moveCenter(QPointF(inner.left() + rowSymbolFrame / 2.0, inner.center().y()));
    Symbols::paint(painter, symbol, u"photo"_qs, secondary);

    // From the trailing end: the date, the size, then what is left for the name.
    const QFont small = TextStyles::font(10);
    const QFontMetricsF smallMetrics(small);
    painter.setFont(small);
    painter.setPen(secondary);
    const QRectF date(inner.right() - rowDateWidth, inner.top(), rowDateWidth, inner.height());
    painter.drawText(date, Qt::AlignRight | Qt::AlignVCenter, ScreenshotItemTexts::rowDate(record.createdAt));
    const QString size = ScreenshotItemTexts::pixelSize(record.pixelWidth, record.pixelHeight);
    const qreal sizeWidth = smallMetrics.horizontalAdvance(size);
    // In a row 400 wide the date takes 332 to 390; a size text 60 wide then takes 262 to 322.
    const QRectF sizeFrame(date.left() - rowSpacing - sizeWidth, inner.top(), sizeWidth, inner.height());
    painter.drawText(sizeFrame, Qt::AlignLeft | Qt::AlignVCenter, size);

    const qreal textLeft = inner.left() + rowSymbolFrame + rowSpacing;
    // Continuing those numbers, the name starts at 46 and gets 262 - 8 - 10 - 46 = 198. In a very
    // narrow row the result would turn negative, so it stops at 0.
    const qreal textWidth = std::max<qreal>(0, sizeFrame.left() - rowSpacerMinimum - rowSpacing - textLeft);
    const QFont nameFont = TextStyles::font(12, QFont::Medium);
    const qreal nameHeight = QFontMetricsF(nameFont).height();
    const qreal detailHeight = smallMetrics.height();
    // Centres the two lines as one block with 2 pixels between them: heights of 15 and 12 make 29,
    // so the name starts 14.5 above the middle.
    const qreal top = inner.center().y() - (nameHeight + 2 + detailHeight) / 2;
    painter.setFont(nameFont);
    painter.setPen(look.color(&ThemePalette::text, SystemColors::label()));
    painter.drawText(QRectF(textLeft, top, textWidth, nameHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(nameFont).elidedText(m_library.displayName(record), Qt::ElideMiddle,
                                                       int(textWidth)));
    painter.setFont(small);
    painter.setPen(secondary);
    // A row has no badges, so a missing export is told in this line instead.
    const QString detail =
        ScreenshotItemTexts::rowDetail(m_library.missingExports().contains(record.id), record.captureTypeLabel());
    painter.drawText(QRectF(textLeft, top + nameHeight + 2, textWidth, detailHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(small).elidedText(detail, Qt::ElideRight, int(textWidth)));
}

} // namespace glimpsehold
