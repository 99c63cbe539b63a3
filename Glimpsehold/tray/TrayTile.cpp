/*
 * Paints one capture as a card with thumbnail, name and detail line, and turns mouse input on it
 * into selection, saving, dragging or a context menu. Selection lives in the controller and is
 * read at each paint; the tile itself keeps the record, the hover state, the thumbnail and the
 * press in progress. A press starts the sequence, a move far enough turns it into a drag, and only
 * a release without one can count as a click. Drags and menus run nested event loops in which the
 * tile may be deleted, so what is used after them is copied or guarded first.
 */
#include "tray/TrayTile.h"

#include "shared/ScreenshotItemTexts.h"
#include "looks/TextStyles.h"
#include "looks/ThemeLook.h"
#include "looks/ThumbnailView.h"
#include "models/ThemeContrast.h"
#include "models/TrayColors.h"
#include "models/UserFacingError.h"
#include "services/app/AppRouter.h"
#include "services/library/LibraryModel.h"
#include "services/tray/TrayController.h"
#include "services/tray/TrayLog.h"
#include "looks/TrayLook.h"
#include "tray/TrayDragPreview.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QDrag>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleHints>
#include <QTimer>
#include <QUrl>

namespace glimpsehold {

namespace {

// The tile's measures.
constexpr qreal tilePadding = 6;
constexpr qreal tileRadius = 11;
constexpr qreal tileThumbnailHeight = 84;
constexpr qreal tileThumbnailRadius = 9;
constexpr qreal tileTextInset = 2;
constexpr qreal tileStackSpacing = 6;
constexpr qreal tileLineSpacing = 2;
constexpr qreal tileCheckSize = 18;
constexpr qreal tileCheckPadding = 7;
// Applies to the thumbnail and texts, not to the card. Content 148 wide grows to about 150.2, or
// 1.1 on each side, which stays within the padding of 6.
constexpr qreal tileHoverScale = 1.015;

QPainterPath tileShape(const QRectF &rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

} // namespace

// The drag and the menu are run through stored functions. The ones set here block until the drag
// or menu ends, and the code after each call depends on that.
TrayTile::TrayTile(TrayController &tray, const ScreenshotRecord &record, QWidget *parent)
    : QWidget(parent), m_tray(tray), m_record(record),
      m_runDrag([](QDrag &drag, Qt::DropActions supported) { drag.exec(supported, Qt::CopyAction); }),
      m_runMenu([](QMenu &menu, const QPoint &at) { menu.exec(at); })
{
    setAttribute(Qt::WA_Hover);
    // A click must not move the keyboard focus to a tile.
    setFocusPolicy(Qt::NoFocus);
    updateTexts();
    // Selection and collapse are drawn from the tray; a closed tray leaves no tile hovered.
    connect(&m_tray, &TrayController::selectionChanged, this, qOverload<>(&QWidget::update));
    connect(&m_tray, &TrayController::isCollapsedChanged, this, &TrayTile::refreshHoverSoon);
}

// Called with an unchanged record, it costs nothing. A new name or date refreshes the texts but
// keeps the loaded image; only another stored file discards it.
void TrayTile::setRecord(const ScreenshotRecord &record)
{
    if (record == m_record)
        return;
    const bool otherFile = record.storedFilename != m_record.storedFilename;
    m_record = record;
    updateTexts();
    if (otherFile) {
        // Lets the next paint ask for the new file. The failure flag is cleared as well, or the
        // new file would be shown as failed before it was tried.
        m_thumbnailRequested = false;
        m_thumbnail = QImage();
        m_thumbnailFailed = false;
    }
    update();
}

void TrayTile::updateTexts()
{
    const LibraryModel &library = m_tray.library();
    m_displayName = library.displayName(m_record);
    // Also decides which thumbnail answer is still wanted, so it has to follow the record at once.
    m_imagePath = library.originalURL(m_record);
    setToolTip(m_displayName);
    setAccessibleName(m_displayName);
    setAccessibleDescription(detailText());
}

bool TrayTile::isSelected() const
{
    return m_tray.selection().selected.contains(m_record.id);
}

QString TrayTile::detailText() const
{
    return ScreenshotItemTexts::cardMetaLine(m_record.captureTypeLabel(), m_record.createdAt, QLocale::system());
}

QString TrayTile::fittedDetail(const QString &detail, const QFontMetricsF &metrics, qreal width)
{
    if (metrics.horizontalAdvance(detail) <= width)
        return detail;
    // The time says which capture this is; the kind gives way first.
    const qsizetype split = detail.lastIndexOf(u" · "_qs);
    if (split < 0)
        return metrics.elidedText(detail, Qt::ElideRight, width);
    const QString time = detail.mid(split);
    // The time keeps its separator and is measured with it. If the full text needs 80, the width
    // is 60 and " · 14:05" takes 40, the kind is shortened to fit the remaining 20.
    const qreal room = width - metrics.horizontalAdvance(time);
    const QString kind = metrics.elidedText(detail.left(split), Qt::ElideRight, room);
    // When nothing of the kind is left, the time stands alone, without the three characters of the
    // separator, and is itself shortened if need be.
    if (kind.isEmpty())
        return metrics.elidedText(time.mid(3), Qt::ElideRight, width);
    return kind + time;
}

QRectF TrayTile::textRect() const
{
    // The insets must match those in paintEvent. The text starts at y = 1 + 6 + 84 + 6 = 97 and x
    // = 1 + 6 + 2 = 9, and a tile 160 wide leaves it 160 - 18 = 142.
    const QRectF card = QRectF(rect()).adjusted(1, 1, -1, -3); // room for the shadow
    const QRectF content = card.adjusted(tilePadding, tilePadding, -tilePadding, -tilePadding);
    return content.adjusted(tileTextInset, tileThumbnailHeight + tileStackSpacing, -tileTextInset, 0);
}

QFont TrayTile::detailFont()
{
    return TextStyles::font(10, QFont::Normal);
}

QString TrayTile::shownDetail() const
{
    // Uses the same font and width as paintEvent, so it returns the line as it is painted.
    return fittedDetail(detailText(), QFontMetricsF(detailFont()), textRect().width());
}

// --- hover

bool TrayTile::hoverEnabled() const
{
    return !m_tray.isCollapsed();
}

void TrayTile::setHovered(bool hovered)
{
    // Enter, leave and the delayed checks can all report the same state; only a real change
    // repaints.
    if (hovered == m_isHovered)
        return;
    m_isHovered = hovered;
    update();
}

void TrayTile::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    // Entering a tile of a collapsed tray sets no hover.
    setHovered(hoverEnabled());
}

void TrayTile::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    setHovered(false);
}

void TrayTile::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    refreshHoverSoon(); // a grid relaid under a still pointer sends no enter or leave
}

void TrayTile::refreshHoverSoon()
{
    // Waits for the next turn of the event loop, when the layout under way has placed the tiles.
    // If the tile is deleted before that, the call is dropped.
    QTimer::singleShot(0, this, &TrayTile::refreshHover);
}

void TrayTile::refreshHover()
{
    // Asks for the pointer's position, because no mouse event may have come when tiles move or the
    // tray opens or closes. Everything is compared in screen coordinates.
    const QPointF pointer = m_tray.services().pointerLocation();
    const bool shown = isVisible() && window()->isVisible();
    const QRect onScreen(mapToGlobal(QPoint(0, 0)), size());
    setHovered(shown && hoverEnabled() && QRectF(onScreen).contains(pointer));
}

// --- clicks and drags

void TrayTile::press(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QStyleHints *hints = QGuiApplication::styleHints();
    // The platform's own interval and distance decide whether this press continues the previous
    // one, so double clicks feel as they do elsewhere.
    m_clickCount = m_clicks.press(qint64(event->timestamp()), event->globalPosition(),
                                  hints->mouseDoubleClickInterval(), hints->mouseDoubleClickDistance());
    // A stored position means a left press is in progress; moves and releases without one are
    // ignored.
    m_pressPosition = event->position();
    m_didDrag = false;
    // The second press acts at once, without waiting for its release, and on this capture alone,
    // whatever else is selected.
    if (TrayGestures::onPress(m_clickCount) == TrayGestures::TileClick::doubleClick)
        m_tray.nameAndSave(QList{m_record.id});
}

void TrayTile::mousePressEvent(QMouseEvent *event)
{
    press(event);
}

void TrayTile::mouseDoubleClickEvent(QMouseEvent *event)
{
    press(event); // Qt's name for the second press; our counter tells which it is
}

void TrayTile::mouseMoveEvent(QMouseEvent *event)
{
    // After a drag has begun, further moves of the same press are ignored, so one press starts at
    // most one drag.
    if (!m_pressPosition || m_didDrag || !(event->buttons() & Qt::LeftButton))
        return;
    if (!TrayGestures::movedBeyond(*m_pressPosition, event->position(), TrayGestures::tileDragThreshold))
        return;
    m_didDrag = true; // also when nothing can be dragged: the release is no click
    startDrag();
}

void TrayTile::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressPosition)
        return;
    // Ends the press before the click is reported, as the controller's answer may rearrange the
    // tiles.
    m_pressPosition.reset();
    if (TrayGestures::onRelease(m_clickCount, m_didDrag) == TrayGestures::TileClick::click)
        m_tray.click(m_record.id, TraySelection::modifier(event->modifiers()));
}

void TrayTile::startDrag()
{
    // The controller decides what goes along, so the drag may carry several files. An empty list
    // ends here, before the tray is told of any drag.
    const QStringList files = m_tray.dragURLs(m_record.id);
    if (files.isEmpty())
        return;
    QList<QUrl> urls;
    for (const QString &file : files)
        urls.append(QUrl::fromLocalFile(file));
    auto *mime = new QMimeData;
    // The drag takes over the mime data once it is set, so it is not deleted here.
    mime->setUrls(urls);

    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    const QImage preview = TrayDragPreview::image(files, ThemeLook(this), devicePixelRatioF());
    drag->setPixmap(QPixmap::fromImage(preview));
    // The preview is centred on the pointer.
    drag->setHotSpot(QPoint(TrayDragPreview::imageSize.width() / 2, TrayDragPreview::imageSize.height() / 2));

    // The drag runs its own event loop, in which the Inbox may change and this
    // tile go: everything needed afterwards is held apart from it.
    const QPointer<TrayTile> alive(this);
    const QPointer<TrayController> tray(&m_tray);
    // Both are set before the drag's loop starts, so the tray is held open and knows the count
    // from the first move on.
    tray->setDraggingCount(int(files.size()));
    tray->interactionChanged(true);
    const DragRunner run = m_runDrag; // the tile, and its members, may be gone when it returns
    run(*drag, Qt::CopyAction);        // copies only: no key turns it into a move
    // Undone after a drop and a cancelled drag alike; otherwise the tray would go on being held
    // open.
    if (tray) {
        tray->setDraggingCount(0);
        tray->interactionChanged(false);
    }
    // The drag takes the mouse release for itself, so mouseReleaseEvent cannot be relied on to end
    // this press.
    if (alive)
        m_pressPosition.reset();
}

void TrayTile::contextMenuEvent(QContextMenuEvent *event)
{
    // The actions hold copies, never the tile: the menu's own event loop may delete it.
    const QPointer<TrayController> tray(&m_tray);
    const QUuid id = m_record.id;
    // Worked out once, before the menu opens: saving and trashing then act on the same captures
    // even if the selection changes while the menu is up.
    const std::optional<QList<QUuid>> targets = TrayGestures::menuTargets(m_tray.selection(), id);

    QMenu menu;
    // The doubled ampersand shows as a single one; one alone would mark a shortcut key. The
    // controller is the context of each connection, so the action still works when the tile is
    // gone.
    connect(menu.addAction(u"Name && Save…"_qs), &QAction::triggered, &m_tray, [tray, targets] {
        if (tray)
            tray->nameAndSave(targets);
    });
    // Takes only the capture under the pointer, unlike saving and trashing, which use the targets.
    connect(menu.addAction(u"Copy Image"_qs), &QAction::triggered, &m_tray, [tray, id] {
        if (!tray)
            return;
        // An exception must not escape into Qt's event handling, so each failure ends as a message
        // in the tray, and an unexpected one is logged too.
        try {
            tray->library().copyImage(id, *QGuiApplication::clipboard());
            tray->flash(u"Copied"_qs);
        } catch (const UserFacingError &error) {
            tray->flash(error.message());
        } catch (const std::exception &bug) {
            qCCritical(trayLog) << "copying a capture failed unexpectedly:" << bug.what();
            tray->flash(QString::fromUtf8(bug.what()));
        }
    });
    connect(menu.addAction(u"Show in Inbox"_qs), &QAction::triggered, &m_tray, [tray] {
        if (tray)
            tray->services().router.showLibrary(LibrarySection::inbox);
    });
    connect(menu.addAction(u"Move to Trash…"_qs), &QAction::triggered, &m_tray, [tray, targets] {
        if (tray)
            tray->moveToTrash(targets);
    });

    // Holds the tray open while the menu is up; the matching false follows once the menu has
    // closed and the chosen action has returned.
    m_tray.interactionChanged(true);
    const MenuRunner run = m_runMenu; // the tile may be gone when it returns
    run(menu, event->globalPos());     // a chosen action runs from inside
    if (tray)
        tray->interactionChanged(false);
}

// --- painting

void TrayTile::requestThumbnail()
{
    // Set before the load starts, so repaints in the meantime do not ask again. It stays set after
    // a failure, so later paints do not retry the same file.
    m_thumbnailRequested = true;
    const QString path = m_imagePath;
    // The tile is the context, so an answer that comes after its deletion is dropped.
    QCoro::connect(ThumbnailView::guardedLoad(ThumbnailView::sharedLoader(), path, thumbnailPixels), this,
                   [this, path](std::optional<QImage> answer) {
                       // If file A is still loading when the record moves to B, A's late answer
                       // must not cover B, which gets a request of its own at the next paint.
                       if (path != m_imagePath)
                           return; // the record moved on to another file meanwhile
                       // No answer and an empty image both count as failure.
                       m_thumbnailFailed = !answer || answer->isNull();
                       m_thumbnail = m_thumbnailFailed ? QImage() : std::move(*answer);
                       update();
                   });
}

void TrayTile::paintCheckBadge(QPainter &painter, const QRectF &thumbnail) const
{
    const QColor accent = TrayLook::accent();
    // Measured from the top right corner: with the thumbnail's right edge at 153, the disc spans
    // 153 - 7 - 18 = 128 to 146.
    const QRectF disc(thumbnail.right() - tileCheckPadding - tileCheckSize, thumbnail.top() + tileCheckPadding, tileCheckSize,
                      tileCheckSize);
    painter.setPen(Qt::NoPen);
    painter.setBrush(accent);
    painter.drawEllipse(disc);
    QPainterPath check;
    // The three points are fractions of the disc, so the tick scales with it. At size 18 it runs
    // from (5.0, 9.4) down to (7.9, 12.2) and up to (13.0, 6.5).
    check.moveTo(disc.left() + disc.width() * 0.28, disc.top() + disc.height() * 0.52);
    check.lineTo(disc.left() + disc.width() * 0.44, disc.top() + disc.height() * 0.68);
    check.lineTo(disc.left() + disc.width() * 0.72, disc.top() + disc.height() * 0.36);
    painter.setBrush(Qt::NoBrush);
    // The tick's colour is derived from the accent, so it stays readable whichever accent is set.
    painter.setPen(QPen(ThemeContrast::textColor(accent), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(check);
}

void TrayTile::paintEvent(QPaintEvent *)
{
    // Painted means on screen: only now is the thumbnail worth loading.
    if (!m_thumbnailRequested)
        requestThumbnail();

    const bool selected = isSelected();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(1, 1, -1, -3); // room for the shadow
    const QPainterPath shape = tileShape(card, tileRadius);
    // Shifted down by 2, the shadow ends 1 above the widget's lower edge, because the card stops 3
    // above it. A smaller margin would cut it off.
    painter.fillPath(shape.translated(0, 2), QColor::fromRgbF(0, 0, 0, 0.06f));
    // Selection wins over hover, both in the fill and in the scaling below.
    painter.fillPath(shape, selected ? TrayColors::selection() : m_isHovered ? TrayColors::hover() : TrayColors::card());

    painter.save();
    if (m_isHovered && !selected && !m_reduceMotion) {
        // Moving the centre to the origin and back makes the content grow evenly; scaling alone
        // would push it to the right and down.
        painter.translate(card.center());
        painter.scale(tileHoverScale, tileHoverScale);
        painter.translate(-card.center());
    }
    const QRectF content = card.adjusted(tilePadding, tilePadding, -tilePadding, -tilePadding);
    const QRectF thumbnail(content.topLeft(), QSizeF(content.width(), tileThumbnailHeight));
    // A second save keeps the rounded clip to the thumbnail, so the badge and the texts are not
    // cut by it.
    painter.save();
    painter.setClipPath(tileShape(thumbnail, tileThumbnailRadius));
    ThumbnailView::paint(painter, thumbnail, m_thumbnail, false, m_thumbnailFailed,
                         ThemeLook(ThemeRuntime::shared().selected(), ColorScheme::dark));
    painter.restore();
    if (selected)
        paintCheckBadge(painter, thumbnail);

    const QFont nameFont = TextStyles::font(11, QFont::Medium);
    const QFontMetricsF nameMetrics(nameFont);
    const QRectF text = textRect();
    painter.setFont(nameFont);
    painter.setPen(TrayColors::text());
    // Cut in the middle, so the start and the end of a long name both stay readable.
    painter.drawText(QRectF(text.topLeft(), QSizeF(text.width(), nameMetrics.height())), Qt::AlignLeft,
                     nameMetrics.elidedText(m_displayName, Qt::ElideMiddle, text.width()));
    painter.setFont(detailFont());
    painter.setPen(TrayColors::secondaryText());
    const QFontMetricsF detailMetrics(detailFont());
    painter.drawText(QRectF(text.left(), text.top() + nameMetrics.height() + tileLineSpacing, text.width(),
                            detailMetrics.height()),
                     Qt::AlignLeft, fittedDetail(detailText(), detailMetrics, text.width()));
    // Ends the hover scaling before the border is drawn, which has to stay on the unscaled card.
    painter.restore();

    // The border lies inside the card's edge.
    if (selected) {
        QColor accent = TrayLook::accent();
        accent.setAlphaF(0.8f);
        // Inset by half the pen's width, so the stroke's outer edge meets the card's: 0.75 for a
        // pen of 1.5, and 0.25 for the thin one of 0.5 below.
        painter.strokePath(tileShape(card.adjusted(0.75, 0.75, -0.75, -0.75), tileRadius), QPen(accent, 1.5));
    } else {
        painter.strokePath(tileShape(card.adjusted(0.25, 0.25, -0.25, -0.25), tileRadius),
                           QPen(TrayColors::border(), 0.5));
    }
}

} // namespace glimpsehold
