/*
 * Supplies the painted pieces that the tray's headers are put together from. The two capsules are
 * plain functions in pairs: the caller measures with size(), works out a place and then paints, so
 * both halves have to use the same font and padding. The thumbnail pile works on its own: a
 * library change picks the records to show and starts loads for new paths, the answers arrive
 * later in a hash, and each one asks for a repaint.
 */
#include "tray/TrayHeaderParts.h"

#include "looks/TextStyles.h"
#include "looks/ThemeLook.h"
#include "looks/ThemeRuntime.h"
#include "looks/ThumbnailView.h"
#include "models/TrayColors.h"
#include "services/library/LibraryModel.h"
#include "looks/TrayLook.h"

#include <QCoro/QCoroTask>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace glimpsehold {

namespace {

constexpr qreal capsuleSymbol = 11;
constexpr qreal capsuleSpacing = 5;
constexpr QSizeF capsulePadding{9, 5};
// Inside the 40 × 32 pile a centred card leaves 4 on every side, the room for its offset and lean.
constexpr QSizeF pileCardSize{32, 24};
constexpr int pileThumbnailPixels = 100;

} // namespace

// --- the header button

TrayHeaderButton::TrayHeaderButton(QWidget *parent) : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(side, side);
}

void TrayHeaderButton::setLabel(const TrayHeaderRules::Label &label)
{
    // Headers set the label on every refresh, so an equal one returns before it touches the
    // tooltip or repaints.
    if (label == m_label)
        return;
    m_label = label;
    setToolTip(label.title);
    setAccessibleName(label.title);
    update();
}

void TrayHeaderButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isDown()) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 6, 6);
        painter.fillPath(shape, TrayColors::hover());
    }
    TrayLook::paintSymbol(painter, QRectF(rect()).center(), 13, m_label.symbol, TrayColors::secondaryText());
}

// --- the drop-status capsule

QSizeF TrayDropStatus::size(const TrayHeaderRules::Label &label)
{
    const QFontMetricsF metrics(TextStyles::font(11, QFont::Medium));
    // Symbol, gap, text and padding on both sides: a title 60 wide gives 11 + 5 + 60 + 18 = 94.
    return {capsuleSymbol + capsuleSpacing + metrics.horizontalAdvance(label.title) + 2 * capsulePadding.width(),
            metrics.height() + 2 * capsulePadding.height()};
}

void TrayDropStatus::paint(QPainter &painter, QPointF origin, const TrayHeaderRules::Label &label)
{
    // The frame comes from size(), so what is painted agrees with what the caller measured for the
    // same label.
    const QRectF frame(origin, size(label));
    QPainterPath capsule;
    // A radius of half the height makes the ends full half circles.
    capsule.addRoundedRect(frame, frame.height() / 2, frame.height() / 2);
    painter.fillPath(capsule, QColor::fromRgbF(1, 1, 1, 0.08f)); // the thin material over the dark tray
    QColor outline = TrayLook::accent();
    outline.setAlphaF(0.35f);
    painter.strokePath(capsule, QPen(outline, 0.5));
    const QRectF inner = frame.adjusted(capsulePadding.width(), capsulePadding.height(), -capsulePadding.width(),
                                        -capsulePadding.height());
    TrayLook::paintSymbol(painter, QPointF(inner.left() + capsuleSymbol / 2, inner.center().y()), capsuleSymbol,
                          label.symbol, TrayColors::text());
    painter.setFont(TextStyles::font(11, QFont::Medium));
    painter.setPen(TrayColors::text());
    // The title starts 11 + 5 = 16 to the right of the inner edge, clear of the symbol.
    painter.drawText(inner.adjusted(capsuleSymbol + capsuleSpacing, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                     label.title);
}

// --- the count badge

QSizeF TrayCountBadge::size(const QString &text, qreal horizontalPadding, qreal verticalPadding)
{
    const QFontMetricsF metrics(TextStyles::font(10, QFont::DemiBold));
    // The padding counts twice: text 12 wide with a padding of 8 makes a badge 28 wide.
    return {metrics.horizontalAdvance(text) + 2 * horizontalPadding, metrics.height() + 2 * verticalPadding};
}

// `frame` should have the size that size() gives for the same text; the text is centred in it and
// is not shortened.
void TrayCountBadge::paint(QPainter &painter, const QRectF &frame, const QString &text, bool onAccent)
{
    QPainterPath capsule;
    capsule.addRoundedRect(frame, frame.height() / 2, frame.height() / 2);
    painter.fillPath(capsule, onAccent ? TrayLook::accent() : TrayColors::hover());
    painter.setFont(TextStyles::font(10, QFont::DemiBold));
    painter.setPen(onAccent ? TrayLook::onAccent() : TrayColors::secondaryText());
    painter.drawText(frame, Qt::AlignCenter, text);
}

// --- the thumbnail pile

TrayThumbnailPile::TrayThumbnailPile(LibraryModel &library, QWidget *parent) : QWidget(parent), m_library(library)
{
    setFixedSize(pileSize);
    // Presses fall through to the parent header, whose own handler opens the tray.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&library, &LibraryModel::recordsChanged, this, &TrayThumbnailPile::refresh);
    refresh();
}

void TrayThumbnailPile::refresh()
{
    const RecordSelection inbox = m_library.inboxRecords();
    QList<QUuid> shown;
    for (int position = 0; position < TrayHeaderRules::pileCount(int(inbox.size())); ++position) {
        const ScreenshotRecord &record = inbox[position];
        shown.append(record.id);
        const QString path = m_library.originalURL(record);
        // A record whose path is unchanged keeps its image or its pending load, so frequent
        // library changes do not load it again.
        if (m_paths.value(record.id) == path)
            continue;
        // Noted before the load starts: the answer is checked against it, and a refresh in between
        // sees the load as already under way.
        m_paths.insert(record.id, path);
        // Through the shared loader; an answer reaches the pile only while it exists.
        QCoro::connect(ThumbnailView::guardedLoad(ThumbnailView::sharedLoader(), path, pileThumbnailPixels), this,
                       [this, id = record.id, path](std::optional<QImage> answer) {
                           // A late answer is dropped when the record has left the pile or has
                           // moved to another path since.
                           if (m_paths.value(id) != path)
                               return;
                           // A failed load is stored as a null image. No entry means still
                           // loading, a null entry means failed, and paintEvent tells the two
                           // apart.
                           m_images.insert(id, answer ? *answer : QImage());
                           update();
                       });
    }
    // Forgets records that left the pile, so the hashes stay as small as the pile. The image goes
    // first because erase() invalidates the iterator that holds the key; erase() also returns the
    // next entry, which is why this branch does not step forward.
    for (auto it = m_paths.begin(); it != m_paths.end();) {
        if (shown.contains(it.key())) {
            ++it;
            continue;
        }
        m_images.remove(it.key());
        it = m_paths.erase(it);
    }
    m_shown = shown;
    update();
}

void TrayThumbnailPile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPointF center = QRectF(rect()).center();
    if (m_shown.isEmpty()) {
        TrayLook::paintSymbol(painter, center, 23, u"camera.viewfinder", TrayLook::accent());
        return;
    }
    const ThemeLook look(ThemeRuntime::shared().selected(), ColorScheme::dark);
    // The oldest first, so the newest lies on top.
    for (qsizetype position = m_shown.size() - 1; position >= 0; --position) {
        const TrayHeaderRules::PileCard card = TrayHeaderRules::pileCard(int(position));
        painter.save();
        // Moved first and then turned, so the card leans about its own centre; that is why its
        // frame runs from (-16, -12) to (16, 12).
        painter.translate(center + card.offset);
        painter.rotate(card.rotation);
        const QRectF frame(-pileCardSize.width() / 2, -pileCardSize.height() / 2, pileCardSize.width(),
                           pileCardSize.height());
        QPainterPath shape;
        shape.addRoundedRect(frame, 5, 5);
        // The shadow is drawn before the clip is set, since the clip would cut off the strip that
        // shows below the card.
        painter.fillPath(shape.translated(0, 1), QColor::fromRgbF(0, 0, 0, 0.12f)); // the shadow
        painter.setClipPath(shape);
        const QUuid id = m_shown[position];
        const auto image = m_images.constFind(id);
        const bool loaded = image != m_images.cend();
        // The two last flags of state differ: an absent entry passes an empty image without the
        // failure flag, and a null entry passes it with the flag set.
        ThumbnailView::paint(painter, frame, loaded ? *image : QImage(), false, loaded && image->isNull(), look);
        // Clipping ends before the outline is drawn, or the outer half of the line would be lost.
        // The panel-coloured outline sets overlapping cards apart.
        painter.setClipping(false);
        painter.strokePath(shape, QPen(TrayColors::panel(), 1));
        painter.restore();
    }
}

} // namespace glimpsehold
