#include "library/ScreenshotGrid.h"

#include "library/CardActionMenu.h"
#include "library/LibraryWindowSettings.h"
#include "library/ScreenshotGridAccessible.h"
#include "library/ScreenshotGridRules.h"
#include "library/ScreenshotItemDelegate.h"
#include "library/ThumbnailRequests.h"
#include "looks/ThemeRuntime.h"
#include "platform/ReduceMotion.h"
#include "services/app/AppRouter.h"
#include "services/library/LibraryModel.h"
#include "services/text/TextRecognitionCoordinator.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QMenu>
#include <QScrollBar>

namespace glimpsehold {

namespace {
constexpr int scrollStep = 24;
} // namespace

ScreenshotGrid::ScreenshotGrid(Models models, LibraryItemModel::Rows rows, Behaviour behaviour, QWidget *parent)
    : QListView(parent), m_models(models), m_behaviour(std::move(behaviour))
{
    m_items = new LibraryItemModel(models.library, std::move(rows), this);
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
    connect(m_thumbnails, &ThumbnailRequests::arrived, viewport(), qOverload<>(&QWidget::update));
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
    const int columns = ScreenshotGridRules::columnCount(cardsWidth(width) - ScreenshotGridRules::columnSpacing);
    const int rows = (count + columns - 1) / columns;
    return rows * (ScreenshotItemDelegate::cardHeight() + ScreenshotGridRules::rowSpacing);
}

QSize ScreenshotGrid::sizeHint() const
{
    if (!m_fitsContent)
        return QListView::sizeHint();
    return {width(), heightForWidth(width())};
}

int ScreenshotGrid::cardsWidth(int viewportWidth) const
{
    // Without a scroll bar to leave room for, QListView wraps a card that
    // would end exactly on the right edge.
    return m_fitsContent ? viewportWidth - 1 : viewportWidth;
}

void ScreenshotGrid::fitItems()
{
    const int available = cardsWidth(viewport()->width());
    if (fileLayout() == FileLayout::list) {
        m_delegate->setItemWidth(std::max(0, available - ScreenshotGridRules::listRowSpacing));
    } else {
        // Icon mode wraps as if the scroll bar showed whenever it may: the columns share what is left.
        const int wrapWidth = available - verticalScrollBar()->sizeHint().width();
        const int width = ScreenshotGridRules::cardWidth(wrapWidth - ScreenshotGridRules::columnSpacing);
        m_delegate->setItemWidth(width);
        setGridSize({width + ScreenshotGridRules::columnSpacing,
                     ScreenshotItemDelegate::cardHeight() + ScreenshotGridRules::rowSpacing});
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

void ScreenshotGrid::dropThumbnailsOutOfView()
{
    QSet<QString> visible;
    const QRect area = viewport()->rect();
    QModelIndex index = indexAt(QPoint(1, 1));
    if (!index.isValid())
        index = indexAt(QPoint(gridSize().width() / 2, gridSize().height() / 2));
    for (int row = index.isValid() ? index.row() : 0; row < m_items->rowCount(); ++row) {
        const QModelIndex each = m_items->index(row);
        const QRect frame = visualRect(each);
        if (frame.top() > area.bottom())
            break;
        if (frame.intersects(area))
            visible.insert(each.data(LibraryItemModel::OriginalPathRole).toString());
    }
    m_thumbnails->keepOnly(visible);
}

void ScreenshotGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QListView::currentChanged(current, previous);
    // Focus moved to an item, by a click or a key: it is the selection now.
    if (current.isValid())
        m_models.router.setSelectedRecordID(m_items->id(current.row()));
}

void ScreenshotGrid::selectionChangedElsewhere()
{
    // A cleared selection takes the focus along; another record leaves it.
    if (!m_models.router.selectedRecordID() && currentIndex().isValid())
        setCurrentIndex(QModelIndex());
    viewport()->update();
}

void ScreenshotGrid::deselect()
{
    setCurrentIndex(QModelIndex());
    m_models.router.setSelectedRecordID(std::nullopt);
    if (QWidget *focused = window()->focusWidget())
        focused->clearFocus();
}

void ScreenshotGrid::keyPressEvent(QKeyEvent *event)
{
    const QModelIndex current = currentIndex();
    const QList<CardAction> actions = actionsFor(current);
    const CardAction *destructive = CardAction::firstDestructive(actions);
    const ScreenshotGridRules::KeyContext context{
        current.isValid() || m_models.router.selectedRecordID().has_value(), current.isValid(),
        bool(m_behaviour.primaryAction), destructive != nullptr};
    switch (ScreenshotGridRules::keyOutcome(event->key(), context)) {
    case ScreenshotGridRules::KeyOutcome::clearSelection:
        setCurrentIndex(QModelIndex());
        m_models.router.setSelectedRecordID(std::nullopt);
        event->accept();
        return;
    case ScreenshotGridRules::KeyOutcome::runPrimary:
        runPrimaryAction(current);
        event->accept();
        return;
    case ScreenshotGridRules::KeyOutcome::runDestructive:
        destructive->perform();
        event->accept();
        return;
    case ScreenshotGridRules::KeyOutcome::passOn:
        break;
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
    // The margins around the items lie outside the viewport: still background.
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        deselect();
        return true;
    }
    return QListView::event(event);
}

void ScreenshotGrid::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && !indexAt(event->position().toPoint()).isValid()) {
        deselect();
        event->accept();
        return;
    }
    QListView::mousePressEvent(event);
}

void ScreenshotGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && runPrimaryAction(index)) {
        event->accept();
        return;
    }
    QListView::mouseDoubleClickEvent(event);
}

void ScreenshotGrid::contextMenuEvent(QContextMenuEvent *event)
{
    // Viewport events arrive in the viewport's coordinates.
    const QModelIndex index = indexAt(event->pos());
    if (!index.isValid())
        return;
    setCurrentIndex(index);
    QMenu *menu = makeContextMenu(index);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

} // namespace glimpsehold
