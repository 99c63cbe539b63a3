/*
 * Shows the Inbox as a grid that holds widgets only for the tiles near the view. A library change
 * runs refresh(), which takes the records and picks the page, then layoutGrid(), which sizes the
 * grid, then placeTiles(), which makes, moves and drops tiles. Resizing enters at layoutGrid(),
 * scrolling and showing at placeTiles(). The static functions work out positions from index and
 * width alone, so the grid has its full height without a widget for every record.
 */
#include "tray/TrayContentView.h"

#include "looks/TextStyles.h"
#include "models/TrayColors.h"
#include "models/TrayStyle.h"
#include "platform/desktop/ReduceMotion.h"
#include "services/library/LibraryModel.h"
#include "services/tray/TrayController.h"
#include "tray/TrayEmptyState.h"
#include "tray/TrayTile.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>

#include <algorithm>
#include <cmath>

namespace glimpsehold {

namespace {

constexpr qreal hintBottomPadding = 14;
constexpr int hintPixels = 10;

} // namespace

TrayContentView::TrayContentView(TrayController &tray, QWidget *parent)
    : QWidget(parent), m_tray(tray), m_scroll(new QScrollArea(this)), m_grid(new QWidget),
      m_empty(new TrayEmptyState(this)), m_reduceMotion(ReduceMotion::isOn())
{
    // The tray is clear around its content: the panel paints the background.
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // layoutGrid() sets the grid's size itself; a resizable widget would be sized by the scroll
    // area instead.
    m_scroll->setWidgetResizable(false);
    m_scroll->setWidget(m_grid);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_grid->setAutoFillBackground(false); // after setWidget(), which turns it on

    // A child of the grid, so the hint scrolls along with the tiles.
    auto *hint = m_hint = new QLabel(hintText(), m_grid);
    hint->setFont(TextStyles::font(hintPixels, QFont::Normal));
    QPalette colours = hint->palette();
    colours.setColor(QPalette::WindowText, TrayColors::secondaryText());
    hint->setPalette(colours);
    hint->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    auto *layout = new QStackedLayout(this);
    layout->setStackingMode(QStackedLayout::StackOne);
    layout->addWidget(m_empty);
    layout->addWidget(m_scroll);

    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &TrayContentView::placeTiles);
    connect(&m_tray.library(), &LibraryModel::recordsChanged, this, &TrayContentView::refresh);
    // Needs the layout and m_hint in place. The view isn't visible yet, so this sizes the grid but
    // makes no tiles.
    refresh();
}

TrayContentView::~TrayContentView() = default;

QString TrayContentView::hintText()
{
    return u"Double-click to save · Drag to share"_qs;
}

int TrayContentView::columns(qreal width)
{
    // The size rule counts rows with the same columns, so the tray is as
    // tall as the rows laid out here.
    return TrayStyle::columnCount(width);
}

QRectF TrayContentView::tileFrame(int index, qreal width)
{
    const int count = columns(width);
    // At width 436 with three columns, a tile is (436 - 24 - 16) / 3 = 132 wide, and tile 4 stands
    // in row 1, column 1, at x = 12 + 140 = 152. A view too narrow for its padding gives width 0,
    // not a negative one.
    const qreal tileWidth = std::max(0.0, (width - 2 * sidePadding - spacing * (count - 1)) / count);
    const int row = index / count;
    const int column = index % count;
    return {sidePadding + column * (tileWidth + spacing), row * (TrayTile::tileHeight + spacing), tileWidth,
            qreal(TrayTile::tileHeight)};
}

qreal TrayContentView::gridHeight(int count, qreal width)
{
    if (count <= 0)
        return 0;
    // Rounds up, so a part-filled row counts: 7 tiles in three columns make (7 + 2) / 3 = 3 rows
    // with two gaps between them.
    const int rows = (count + columns(width) - 1) / columns(width);
    return rows * TrayTile::tileHeight + (rows - 1) * spacing + bottomPadding;
}

std::pair<int, int> TrayContentView::tilesNear(qreal top, qreal height, qreal width, int count)
{
    const qreal rowStep = TrayTile::tileHeight + spacing;
    const int perRow = columns(width);
    // Reaches one view height above and below the visible part. With a row step of 100, top 500
    // and height 300, the rows are 2 up to 11; at three per row that is tiles 6 up to 33, cut to
    // 20 if there are only 20.
    const int firstRow = std::max(0, int(std::floor((top - height) / rowStep)));
    const int endRow = std::max(firstRow, int(std::ceil((top + 2 * height) / rowStep)));
    // Multiplied in 64 bits before clamping, so a far row can't overflow int.
    const auto clamp = [count](qint64 index) { return int(std::clamp<qint64>(index, 0, count)); };
    return {clamp(qint64(firstRow) * perRow), clamp(qint64(endRow) * perRow)};
}

TrayContentView::State TrayContentView::state() const
{
    return m_inbox.isEmpty() ? State::empty : State::grid;
}

QList<TrayTile *> TrayContentView::tiles() const
{
    // The hash has no order of its own, so the order comes from m_inbox.
    QList<TrayTile *> ordered;
    for (const ScreenshotRecord &record : m_inbox)
        if (TrayTile *tile = m_tiles.value(record.id))
            ordered.append(tile);
    return ordered;
}

void TrayContentView::setReduceMotion(bool on)
{
    // Kept for the tiles made later, which take it over in placeTiles().
    m_reduceMotion = on;
    for (TrayTile *tile : tiles())
        tile->setReduceMotion(on);
}

void TrayContentView::refresh()
{
    // Indices in the layout refer to this list until the next refresh, so it must be replaced
    // before the grid is laid out.
    m_inbox = m_tray.library().inboxRecords();
    static_cast<QStackedLayout *>(layout())->setCurrentWidget(m_inbox.isEmpty() ? static_cast<QWidget *>(m_empty)
                                                                                : m_scroll);
    layoutGrid();
}

void TrayContentView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutGrid();
}

void TrayContentView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // isVisible() is already true here, so the first tiles can be made.
    placeTiles();
}

void TrayContentView::layoutGrid()
{
    // The scroll area fills the view without a frame or scroll bars; its own
    // size lags until it is shown.
    const qreal width = this->width();
    const qreal gridBottom = gridHeight(int(m_inbox.size()), width);
    const int hintHeight = m_hint->sizeHint().height();
    m_hint->setGeometry(0, int(gridBottom), int(width), hintHeight);
    const int total = int(std::ceil(gridBottom + hintHeight + hintBottomPadding));
    // Never shorter than the view. A shrinking grid can move the scroll bar's value and so run
    // placeTiles() by itself; the call below covers the case where the value stays.
    m_grid->resize(int(width), std::max(total, height()));
    placeTiles();
}

void TrayContentView::placeTiles()
{
    const qreal width = this->width();
    const auto [first, end] =
        tilesNear(m_scroll->verticalScrollBar()->value(), height(), width, int(m_inbox.size()));
    // Hidden, the tiles made before stay for the next opening; none are made.
    const bool makes = isVisible();
    QHash<QUuid, QPointer<TrayTile>> kept;
    for (int index = first; index < end; ++index) {
        const ScreenshotRecord &record = m_inbox.at(index);
        // Taking tiles out leaves in m_tiles just those that are out of range or whose record has
        // left the Inbox, which the last loop lets go. Tiles are found by record id, so one whose
        // record changes place is moved, not rebuilt.
        QPointer<TrayTile> tile = m_tiles.take(record.id);
        if (tile) {
            tile->setRecord(record);
        } else if (makes) {
            tile = new TrayTile(m_tray, record, m_grid);
            tile->setReduceMotion(m_reduceMotion);
            // A child added to a visible parent stays hidden until it is shown.
            tile->show();
        } else {
            continue;
        }
        tile->setGeometry(tileFrame(index, width).toAlignedRect());
        kept.insert(record.id, tile);
    }
    // A tile may be running a drag or a menu: it goes once control is back in the event loop.
    for (const QPointer<TrayTile> &gone : std::as_const(m_tiles))
        if (gone)
            gone->deleteLater();
    m_tiles = std::move(kept);
}

} // namespace glimpsehold
