#include "library/ScreenshotGrid.h"

#include "library/CardActionMenu.h"
#include "library/LibraryWindowSettings.h"
#include "library/ScreenshotGridAccessible.h"
#include "library/ScreenshotGridRules.h"
#include "library/ScreenshotItemDelegate.h"
#include "library/ThumbnailRequests.h"
#include "looks/ThemeRuntime.h"
#include "platform/process/MemoryArenas.h"
#include "platform/desktop/ReduceMotion.h"
#include "services/app/WorkPools.h"
#include "services/app/AppRouter.h"
#include "services/library/LibraryModel.h"
#include "services/text/TextRecognitionCoordinator.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>

namespace glimpsehold {

namespace {
constexpr int scrollStep = 24;
} // namespace

ScreenshotGrid::ScreenshotGrid(Models models, LibraryItemModel::Rows rows, Behaviour behaviour, QWidget *parent)
    : ScreenshotGrid(models, *new LibraryItemModel(models.library, std::move(rows)), std::move(behaviour), parent)
{
    m_items->setParent(this);
}

ScreenshotGrid::ScreenshotGrid(Models models, LibraryItemModel &items, Behaviour behaviour, QWidget *parent)
    : QListView(parent), m_models(models), m_behaviour(std::move(behaviour)), m_items(&items),
      m_quiet(releaseWhenQuiet, [this] { releaseUnseen(); })
{
    m_thumbnails = new ThumbnailRequests(ScreenshotItemDelegate::thumbnailPixelSize, {}, this);
    m_delegate = new ScreenshotItemDelegate(
        models.library, models.textRecognition, *m_thumbnails,
        [&router = models.router](const QUuid &id) { return router.selectedRecordID() == id; }, this);
    m_delegate->setReduceMotion(ReduceMotion::isOn());
    setModel(m_items);
    setItemDelegate(m_delegate);

    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    setSelectionMode(QAbstractItemView::NoSelection); // the router holds the selection
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformItemSizes(true);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(scrollStep);
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
    // Items are read by their names, with the hint and their actions (ScreenshotGridAccessible).
    static const bool accessibleItems = [] {
        QAccessible::installFactory(&ScreenshotGridAccessible::create);
        return true;
    }();
    Q_UNUSED(accessibleItems);
    setAccessibleDescription(itemHint());

    connect(&models.settings, &LibraryWindowSettings::fileLayoutChanged, this, &ScreenshotGrid::applyLayout);
    connect(&models.router, &AppRouter::selectedRecordIDChanged, this, &ScreenshotGrid::selectionChangedElsewhere);
    connect(m_thumbnails, &ThumbnailRequests::arrived, this, &ScreenshotGrid::repaintThumbnail);
    // Badges follow the missing files and the text being read.
    connect(&models.library, &LibraryModel::missingExportsChanged, viewport(), qOverload<>(&QWidget::update));
    connect(&models.library, &LibraryModel::missingOriginalsChanged, this, [this] {
        m_thumbnails->retryFailed();
        viewport()->update();
    });
    connect(&models.textRecognition, &TextRecognitionCoordinator::processingIDChanged, viewport(),
            qOverload<>(&QWidget::update));
    connect(&ThemeRuntime::shared(), &ThemeRuntime::selectedChanged, viewport(), qOverload<>(&QWidget::update));
    applyLayout();
}

ScreenshotGrid::~ScreenshotGrid() = default;

FileLayout ScreenshotGrid::fileLayout() const
{
    return m_models.settings.fileLayout();
}

QModelIndex ScreenshotGrid::selectedIndex() const
{
    const std::optional<QUuid> &selected = m_models.router.selectedRecordID();
    const std::optional<int> row = selected ? m_items->row(*selected) : std::nullopt;
    return row ? m_items->index(*row) : QModelIndex();
}

QModelIndex ScreenshotGrid::itemAt(const QPoint &point) const
{
    // A card's cell holds half the spacing around it: the gap between two
    // cards is nobody's.
    const QModelIndex index = indexAt(point);
    if (index.isValid() && fileLayout() == FileLayout::cards
        && !ScreenshotItemDelegate::cardFrame(visualRect(index)).contains(point))
        return {};
    return index;
}

std::optional<QUuid> ScreenshotGrid::focusedID() const
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return std::nullopt;
    return m_items->id(current.row());
}

ScreenshotRecord ScreenshotGrid::recordAt(const QModelIndex &index) const
{
    return index.data(LibraryItemModel::RecordRole).value<ScreenshotRecord>();
}

QList<CardAction> ScreenshotGrid::actionsFor(const QModelIndex &index) const
{
    if (!index.isValid() || !m_behaviour.actions)
        return {};
    return m_behaviour.actions(recordAt(index));
}

bool ScreenshotGrid::runPrimaryAction(const QModelIndex &index)
{
    if (!index.isValid() || !m_behaviour.primaryAction)
        return false;
    m_behaviour.primaryAction(recordAt(index));
    return true;
}

QString ScreenshotGrid::itemHint() const
{
    return ScreenshotGridRules::accessibilityHint(hasPrimaryAction() ? m_behaviour.primaryActionName : std::nullopt);
}

bool ScreenshotGrid::isSelected(const QModelIndex &index) const
{
    return index.isValid() && m_models.router.selectedRecordID() == m_items->id(index.row());
}

QMenu *ScreenshotGrid::makeContextMenu(const QModelIndex &index)
{
    return new CardActionMenu(actionsFor(index), this);
}

void ScreenshotGrid::applyLayout()
{
    const FileLayout layout = fileLayout();
    m_delegate->setLayout(layout);
    if (layout == FileLayout::list) {
        setViewMode(QListView::ListMode);
        setGridSize({});
        setSpacing(ScreenshotGridRules::listRowSpacing / 2);
        setWrapping(false);
        setFlow(QListView::TopToBottom);
        const int margin =
            m_fitsContent ? 0 : ScreenshotGridRules::gridPadding - ScreenshotGridRules::listRowSpacing / 2;
        setViewportMargins(margin, margin, margin, margin);
    } else {
        setViewMode(QListView::IconMode);
        setSpacing(0);
        setFlow(QListView::LeftToRight);
        setWrapping(true);
        // Each cell holds half the spacing around its card.
        const int margin =
            m_fitsContent ? 0 : ScreenshotGridRules::gridPadding - ScreenshotGridRules::columnSpacing / 2;
        setViewportMargins(margin, margin, margin, margin);
    }
    setMovement(QListView::Static);
    fitItems();
    if (m_fitsContent)
        updateGeometry();
}

void ScreenshotGrid::setFitsContent(bool fits)
{
    if (fits == m_fitsContent)
        return;
    m_fitsContent = fits;
    setVerticalScrollBarPolicy(fits ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(fits);
    policy.setVerticalPolicy(fits ? QSizePolicy::Fixed : QSizePolicy::Expanding);
    setSizePolicy(policy);
    // A fitted grid grows and shrinks with its rows.
    if (fits) {
        connect(m_items, &QAbstractItemModel::rowsInserted, this, &QWidget::updateGeometry, Qt::UniqueConnection);
        connect(m_items, &QAbstractItemModel::rowsRemoved, this, &QWidget::updateGeometry, Qt::UniqueConnection);
        connect(m_items, &QAbstractItemModel::modelReset, this, &QWidget::updateGeometry, Qt::UniqueConnection);
    }
    applyLayout();
}

int ScreenshotGrid::heightForWidth(int width) const
{
    const int count = m_items->rowCount();
    if (count == 0)
        return 0;
    if (fileLayout() == FileLayout::list)
        return count * (ScreenshotItemDelegate::rowHeight + ScreenshotGridRules::listRowSpacing);
    const int columns = ScreenshotGridRules::cardColumns(width).columns;
    const int rows = (count + columns - 1) / columns;
    return rows * (ScreenshotItemDelegate::cardHeight() + ScreenshotGridRules::rowSpacing);
}

QSize ScreenshotGrid::sizeHint() const
{
    if (!m_fitsContent)
        return QListView::sizeHint();
    return {width(), heightForWidth(width())};
}

int ScreenshotGrid::itemBounds() const
{
    // As QListView lays its items out: the viewport as if no scroll bar
    // showed, less the room of one where one may show.
    int bounds = maximumViewportSize().width();
    if (verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded)
        bounds -= style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar());
    return bounds;
}

void ScreenshotGrid::fitItems()
{
    if (fileLayout() == FileLayout::list) {
        m_delegate->setItemWidth(std::max(0, viewport()->width() - ScreenshotGridRules::listRowSpacing));
    } else {
        const ScreenshotGridRules::CardColumns columns = ScreenshotGridRules::cardColumns(itemBounds());
        m_delegate->setItemWidth(columns.cardWidth);
        setGridSize({columns.cellWidth(), ScreenshotItemDelegate::cardHeight() + ScreenshotGridRules::rowSpacing});
    }
    doItemsLayout();
    dropThumbnailsOutOfView();
}

void ScreenshotGrid::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    fitItems();
    // Another width may need another number of rows.
    if (m_fitsContent && event->size().width() != event->oldSize().width())
        updateGeometry();
}

void ScreenshotGrid::scrollContentsBy(int dx, int dy)
{
    QListView::scrollContentsBy(dx, dy);
    dropThumbnailsOutOfView();
}

void ScreenshotGrid::paintEvent(QPaintEvent *event)
{
    // The list paints every item in the region's bounding rectangle: a few
    // cards that changed far apart (thumbnails arriving) would repaint all.
    m_delegate->setPaintRegion(event->region());
    QListView::paintEvent(event);
    m_delegate->setPaintRegion({});
    m_quiet.touch();
}

void ScreenshotGrid::showEvent(QShowEvent *event)
{
    QListView::showEvent(event);
    askForThumbnailsInView();
}

void ScreenshotGrid::askForThumbnailsInView()
{
    // Asked for before the first paint, not by it: at launch the thumbnails
    // are read while the rest of the window is built and mapped, and that
    // paint can show them. A grid in a scrolling column learns what shows of
    // it only once the column is laid out: its paint asks.
    if (m_fitsContent)
        return;
    executeDelayedItemsLayout();
    forEachItemIn(viewport()->rect(), [this](const QModelIndex &index, const QRect &) {
        (void)m_thumbnails->thumbnail(index.data(LibraryItemModel::OriginalPathRole).toString());
    });
}

void ScreenshotGrid::dropThumbnailsOutOfView()
{
    m_thumbnails->keepOnly(pathsIn(viewport()->rect()));
}

void ScreenshotGrid::releaseUnseen()
{
    // What no scrolling column around this grid hides; nothing while hidden.
    m_thumbnails->keepImagesOnly(pathsIn(viewport()->visibleRegion().boundingRect()));
    m_delegate->releasePictures();
    WorkPools::userInitiated()->start([] { MemoryArenas::releaseFreeMemory(); });
}

void ScreenshotGrid::forEachItemIn(const QRect &area,
                                   const std::function<void(const QModelIndex &, const QRect &)> &visit) const
{
    if (area.isEmpty())
        return;
    QModelIndex index = indexAt(QPoint(1, 1));
    if (!index.isValid())
        index = indexAt(QPoint(gridSize().width() / 2, gridSize().height() / 2));
    for (int row = index.isValid() ? index.row() : 0; row < m_items->rowCount(); ++row) {
        const QModelIndex each = m_items->index(row);
        const QRect frame = visualRect(each);
        if (frame.top() > area.bottom())
            break;
        if (frame.intersects(area))
            visit(each, frame);
    }
}

QSet<QString> ScreenshotGrid::pathsIn(const QRect &area) const
{
    QSet<QString> visible;
    forEachItemIn(area, [&visible](const QModelIndex &index, const QRect &) {
        visible.insert(index.data(LibraryItemModel::OriginalPathRole).toString());
    });
    return visible;
}

void ScreenshotGrid::repaintThumbnail(const QString &path)
{
    // Only the cards showing it: a screenful of arrivals would otherwise
    // repaint every card each time, and each repaint holds the GUI thread.
    forEachItemIn(viewport()->rect(), [this, &path](const QModelIndex &index, const QRect &frame) {
        if (index.data(LibraryItemModel::OriginalPathRole).toString() == path)
            viewport()->update(frame);
    });
}

void ScreenshotGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QListView::currentChanged(current, previous);
    // Only a navigation key's move selects: Qt also moves the current index
    // when its row leaves or focus comes in, and the selection must not follow.
    if (m_navigating && current.isValid())
        m_models.router.setSelectedRecordID(m_items->id(current.row()));
}

void ScreenshotGrid::rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end)
{
    // The focused record leaves: focus goes with it rather than to a neighbour.
    const QModelIndex current = currentIndex();
    if (current.isValid() && current.row() >= start && current.row() <= end)
        selectionModel()->clearCurrentIndex();
    QListView::rowsAboutToBeRemoved(parent, start, end);
}

void ScreenshotGrid::selectionChangedElsewhere()
{
    // A cleared selection takes the focus along; another record here takes
    // it over, so the card that shows focus is the one the keys act on.
    if (!currentIndex().isValid()) {
        viewport()->update();
        return;
    }
    if (!m_models.router.selectedRecordID())
        selectionModel()->clearCurrentIndex();
    else if (const QModelIndex selected = selectedIndex(); selected.isValid() && selected != currentIndex())
        selectionModel()->setCurrentIndex(selected, QItemSelectionModel::NoUpdate);
    viewport()->update();
}

void ScreenshotGrid::deselect()
{
    selectionModel()->clearCurrentIndex();
    m_models.router.setSelectedRecordID(std::nullopt);
    if (QWidget *focused = window()->focusWidget())
        focused->clearFocus();
}

void ScreenshotGrid::select(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    setCurrentIndex(index);
    m_models.router.setSelectedRecordID(m_items->id(index.row()));
}

void ScreenshotGrid::focusOn(const QModelIndex &index)
{
    if (index.isValid() && index != currentIndex())
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
}

void ScreenshotGrid::showFocusedItem()
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    scrollTo(current);
    // A fitted grid scrolls with the column around it.
    for (QWidget *above = parentWidget(); above; above = above->parentWidget()) {
        auto *area = qobject_cast<QScrollArea *>(above);
        if (!area || !area->widget() || !area->widget()->isAncestorOf(this))
            continue;
        const QRect frame = visualRect(current);
        const QPoint centre = viewport()->mapTo(area->widget(), frame.center());
        area->ensureVisible(centre.x(), centre.y(), frame.width() / 2, frame.height() / 2);
        break;
    }
}

void ScreenshotGrid::focusInEvent(QFocusEvent *event)
{
    // Focus that comes back (the window activated again, a menu or a dialog
    // closed) or by the keyboard lands on the selected card when it is here.
    // Only Tab puts it on the first card when it is not: the user sees where
    // Tab went, and only a navigation key or a click selects
    // (ScreenshotGridRules::navigation). Qt would otherwise make the first
    // card current unseen, and that card is no target of the keys anyway.
    const Qt::FocusReason reason = event->reason();
    if (reason != Qt::MouseFocusReason && m_items->rowCount() > 0) {
        const QModelIndex selected = selectedIndex();
        const bool byTab = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason;
        if (selected.isValid())
            selectionModel()->setCurrentIndex(selected, QItemSelectionModel::NoUpdate);
        else if (byTab && !currentIndex().isValid())
            selectionModel()->setCurrentIndex(m_items->index(0), QItemSelectionModel::NoUpdate);
    }
    QListView::focusInEvent(event);
    if (reason != Qt::MouseFocusReason)
        showFocusedItem();
    viewport()->update();
}

void ScreenshotGrid::focusOutEvent(QFocusEvent *event)
{
    QListView::focusOutEvent(event);
    viewport()->update();
}

void ScreenshotGrid::keyPressEvent(QKeyEvent *event)
{
    // Return and Delete act on the selected record, the one the inspector
    // shows, never on a card the user did not choose.
    const QModelIndex current = currentIndex();
    const QModelIndex target = selectedIndex();
    const QList<CardAction> actions = actionsFor(target);
    const CardAction *destructive = CardAction::firstDestructive(actions);
    const ScreenshotGridRules::KeyContext context{
        current.isValid() || m_models.router.selectedRecordID().has_value(), target.isValid(),
        bool(m_behaviour.primaryAction), destructive != nullptr};
    switch (ScreenshotGridRules::keyOutcome(event->key(), context)) {
    case ScreenshotGridRules::KeyOutcome::clearSelection:
        selectionModel()->clearCurrentIndex();
        m_models.router.setSelectedRecordID(std::nullopt);
        event->accept();
        return;
    case ScreenshotGridRules::KeyOutcome::runPrimary:
        focusOn(target);
        runPrimaryAction(target);
        event->accept();
        return;
    case ScreenshotGridRules::KeyOutcome::runDestructive:
        focusOn(target);
        destructive->perform();
        event->accept();
        return;
    case ScreenshotGridRules::KeyOutcome::passOn:
        break;
    }
    if (ScreenshotGridRules::isNavigationKey(event->key()) && m_items->rowCount() > 0) {
        switch (ScreenshotGridRules::navigation(current.isValid(), isSelected(current))) {
        case ScreenshotGridRules::Navigation::selectFirst:
            select(m_items->index(0));
            showFocusedItem();
            break;
        case ScreenshotGridRules::Navigation::selectFocused:
            select(current);
            showFocusedItem();
            break;
        case ScreenshotGridRules::Navigation::move:
            m_navigating = true;
            QListView::keyPressEvent(event);
            m_navigating = false;
            showFocusedItem();
            break;
        }
        event->accept();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        event->ignore(); // the window's
        return;
    default:
        QListView::keyPressEvent(event);
    }
}

bool ScreenshotGrid::event(QEvent *event)
{
    // The margins around the items lie outside the viewport: still background,
    // unless the items moved away between the two presses of a double-click.
    const QEvent::Type type = event->type();
    if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        const std::optional<FirstPress> first = std::exchange(m_firstPress, std::nullopt);
        if (type == QEvent::MouseButtonDblClick && first && hasPrimaryAction()) {
            const bool moved = globalFrame(first->id) != first->frame;
            if (const auto target = ScreenshotGridRules::doubleClickTarget(first->id, std::nullopt, moved)) {
                runPrimaryActionOn(*target);
                return true;
            }
        }
        deselect();
        return true;
    }
    return QListView::event(event);
}

bool ScreenshotGrid::viewportEvent(QEvent *event)
{
    // The item view repaints every visible card when its window is activated
    // or deactivated, for palettes that colour the two apart. The cards are
    // the same in both, and at launch that repaint held the GUI thread as long
    // as the first paint of the grid did.
    const QEvent::Type type = event->type();
    if ((type == QEvent::WindowActivate || type == QEvent::WindowDeactivate)
        && palette().isEqual(QPalette::Active, QPalette::Inactive))
        return QAbstractScrollArea::viewportEvent(event);
    // The pointer entering or leaving the grid changes only the card under it,
    // which the item view repaints; the viewport's own handling would repaint
    // every visible card. A window that opens under the pointer took that
    // right after its first paint.
    if (type == QEvent::HoverEnter || type == QEvent::HoverLeave) {
        QListView::viewportEvent(event);
        return true;
    }
    return QListView::viewportEvent(event);
}

QRect ScreenshotGrid::globalFrame(const std::optional<QUuid> &id) const
{
    const std::optional<int> row = id ? m_items->row(*id) : std::nullopt;
    if (!row)
        return {};
    const QRect frame = visualRect(m_items->index(*row));
    return frame.translated(viewport()->mapToGlobal(QPoint(0, 0)));
}

void ScreenshotGrid::runPrimaryActionOn(const QUuid &id)
{
    if (const std::optional<int> row = m_items->row(id))
        runPrimaryAction(m_items->index(*row));
}

void ScreenshotGrid::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QListView::mousePressEvent(event);
        return;
    }
    const QModelIndex index = itemAt(event->position().toPoint());
    if (!index.isValid()) {
        m_firstPress.reset();
        deselect();
        event->accept();
        return;
    }
    const QUuid id = m_items->id(index.row());
    // Selecting may bring the inspector in and move the items: a double-click
    // still acts on this record.
    m_firstPress = FirstPress{id, globalFrame(id)};
    qApp->installEventFilter(this);
    QListView::mousePressEvent(event);
    select(index);
}

void ScreenshotGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a double-click arrives as this event alone.
    if (event->button() != Qt::LeftButton) {
        QListView::mouseDoubleClickEvent(event);
        return;
    }
    const QModelIndex index = itemAt(event->position().toPoint());
    const std::optional<QUuid> pressed = index.isValid() ? std::optional(m_items->id(index.row())) : std::nullopt;
    std::optional<QUuid> target = pressed; // no first press seen: what lies under it
    if (const std::optional<FirstPress> first = std::exchange(m_firstPress, std::nullopt)) {
        const bool moved = globalFrame(first->id) != first->frame;
        target = ScreenshotGridRules::doubleClickTarget(first->id, pressed, moved);
    }
    if (target && hasPrimaryAction()) {
        runPrimaryActionOn(*target);
        event->accept();
        return;
    }
    // A press of its own: it selects what lies under it, or clears on empty space.
    QMouseEvent press(QEvent::MouseButtonPress, event->position(), event->scenePosition(), event->globalPosition(),
                      event->button(), event->buttons(), event->modifiers(), event->pointingDevice());
    press.setTimestamp(event->timestamp());
    mousePressEvent(&press);
    event->setAccepted(press.isAccepted());
}

bool ScreenshotGrid::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    const bool mouse = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease
                       || type == QEvent::MouseButtonDblClick;
    if (watched->isWidgetType() && mouse && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        auto *target = static_cast<QWidget *>(watched);
        if (target != this && !isAncestorOf(target)) {
            if (m_swallowingRelease) {
                if (type == QEvent::MouseButtonRelease)
                    m_swallowingRelease = false;
                return true;
            }
            if (type == QEvent::MouseButtonPress)
                m_firstPress.reset(); // a press elsewhere begins something else
            else if (type == QEvent::MouseButtonDblClick && doubleClickOutside(target))
                return true;
        }
        if (!m_firstPress && !m_swallowingRelease)
            qApp->removeEventFilter(this);
    }
    // Watching the whole app is ours alone: the view's own filtering is for its own parts.
    const bool ours = watched == this || (watched->isWidgetType() && isAncestorOf(static_cast<QWidget *>(watched)));
    return ours && QListView::eventFilter(watched, event);
}

bool ScreenshotGrid::doubleClickOutside(QWidget *target)
{
    const std::optional<FirstPress> first = std::exchange(m_firstPress, std::nullopt);
    if (!first || target->window() != window() || !hasPrimaryAction())
        return false;
    // Its first press was on a card that has moved away (the inspector came
    // in over it): the double-click still opens that record.
    const bool moved = globalFrame(first->id) != first->frame;
    const std::optional<QUuid> opened = ScreenshotGridRules::doubleClickTarget(first->id, std::nullopt, moved);
    if (!opened)
        return false;
    m_swallowingRelease = true;
    runPrimaryActionOn(*opened);
    return true;
}

void ScreenshotGrid::contextMenuEvent(QContextMenuEvent *event)
{
    // From the keyboard (the Menu key, Shift+F10): the selected record's
    // menu, at its card. Else the card under the pointer, in the viewport's
    // coordinates.
    const bool byKeyboard = event->reason() == QContextMenuEvent::Keyboard;
    const QModelIndex index = byKeyboard ? selectedIndex() : itemAt(event->pos());
    if (!index.isValid()) {
        event->ignore(); // the group around the grid may have a menu of its own
        return;
    }
    if (byKeyboard) {
        focusOn(index);
        showFocusedItem();
    } else {
        select(index);
    }
    QMenu *menu = makeContextMenu(index);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(byKeyboard ? viewport()->mapToGlobal(visualRect(index).center()) : event->globalPos());
}

} // namespace glimpsehold
