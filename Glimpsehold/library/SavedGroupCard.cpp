/*
 * Builds one folder's card and paints its background, while expansion, hover and highlight are set
 * from outside. Clicks, pointer moves and the context menu become signals; the card changes none
 * of its own state in answer, so a change comes back through setExpanded(), setHovered() or
 * setHighlighted(). Those three return early when nothing changes. The expanded flag also decides
 * whether a grid exists: opening creates it from the models, behaviour and records kept since
 * construction, and closing deletes it.
 */
#include "library/SavedGroupCard.h"

#include "library/SavedActions.h"
#include "library/SavedGroupHeader.h"
#include "library/ShellIconButton.h"
#include "looks/ThemeLook.h"
#include "models/Theme.h"
#include "platform/desktop/ReduceMotion.h"
#include "services/library/LibraryModel.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace glimpsehold {

namespace {
constexpr int groupPadding = 16;
constexpr int groupSpacing = 12;
constexpr qreal groupRadius = 18;
} // namespace

// Takes plain flags, so the choice depends on no widget. look(true, true, false) gives
// highlighted, look(false, true, false) hovered, and look(false, true, true) normal.
SavedGroupCard::Look SavedGroupCard::look(bool highlighted, bool hovered, bool expanded)
{
    if (highlighted)
        return Look::highlighted;
    // An open group keeps its colours under the pointer; only a closed one lights up.
    if (hovered && !expanded)
        return Look::hovered;
    return Look::normal;
}

SavedGroupCard::SavedGroupCard(ScreenshotGrid::Models models, ScreenshotGrid::Behaviour behaviour,
                               const SavedFolderGroup &group, LibraryItemModel &records, QWidget *parent)
    : QWidget(parent), m_models(models), m_behaviour(std::move(behaviour)), m_records(records),
      m_folderPath(group.folderPath)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(groupPadding, groupPadding, groupPadding, groupPadding);
    column->setSpacing(groupSpacing);
    auto *row = new QHBoxLayout;
    // The header's focus room reaches into the card's padding, so its content
    // stands where the card's padding puts it, 10 from the folder button.
    const int room = SavedGroupHeader::focusRoom;
    // With a room of 5 the gap is 5, and the header's own 5 make up the 10. The header starts 16 -
    // 5 = 11 from the card's edge, so its icon still stands at 16.
    row->setSpacing(10 - room);
    row->setContentsMargins(-room, -room, 0, -room);
    LibraryModel &library = models.library;
    // The lambda holds the library by reference, so the library has to outlive the header.
    m_header = new SavedGroupHeader([&library](const ScreenshotRecord &record) { return library.originalURL(record); },
                                    this);
    m_header->setReduceMotion(ReduceMotion::isOn());
    m_folderButton = new ShellIconButton(u"arrow.up.forward.square"_qs, QSize(30, 30), 14, this);
    m_folderButton->setHelp(SavedActions::folderButtonHelp());
    m_folderButton->setAccessibleName(SavedActions::folderButtonName(group.displayName()));
    row->addWidget(m_header, 1);
    row->addWidget(m_folderButton);
    column->addLayout(row);

    connect(m_header, &QAbstractButton::clicked, this, &SavedGroupCard::toggleRequested);
    connect(m_folderButton, &QAbstractButton::clicked, this, &SavedGroupCard::showFolderRequested);
    setGroup(group);
    m_expanded = false; // so the first setExpanded() builds the grid
    setExpanded(true);
}

void SavedGroupCard::setGroup(const SavedFolderGroup &group)
{
    // The grid is not told: it works on m_records. folderPath() and the folder button's name keep
    // what the constructor gave them.
    m_header->setGroup(group);
}

void SavedGroupCard::setExpanded(bool expanded)
{
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    m_header->setExpanded(expanded);
    // A collapsed group keeps no grid: nothing of it is laid out or painted.
    if (expanded && !m_grid) {
        // m_behaviour is not moved from here, as the next expansion after a collapse needs it
        // again.
        m_grid = new ScreenshotGrid(m_models, m_records, m_behaviour, this);
        m_grid->setFitsContent(true);
        static_cast<QVBoxLayout *>(layout())->addWidget(m_grid);
    } else if (!expanded && m_grid) {
        // Deleting the grid also takes it out of the layout. The pointer must be cleared, since
        // grid() hands it out and the next expansion tests it.
        delete m_grid;
        m_grid = nullptr;
    }
    update();
}

void SavedGroupCard::setHovered(bool hovered)
{
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    m_header->setHovered(hovered);
    update();
}

void SavedGroupCard::setHighlighted(bool highlighted)
{
    if (highlighted == m_highlighted)
        return;
    m_highlighted = highlighted;
    update();
}

void SavedGroupCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ThemeLook theme(this);
    QColor fill;
    QColor border;
    switch (look(m_highlighted, m_hovered, m_expanded)) {
    case Look::highlighted: {
        const QColor accent = theme.accent();
        fill = accent;
        fill.setAlphaF(0.14);
        border = accent;
        border.setAlphaF(0.6);
        break;
    }
    case Look::hovered:
        fill = theme(Theme::Group::hoverBackground);
        border = theme(Theme::Group::hoverBorder);
        break;
    case Look::normal:
        fill = theme(Theme::Group::background);
        border = theme(Theme::Group::border);
        break;
    }
    QPainterPath shape;
    // A 1 px pen is centred on its path, so the half pixel inset puts the border on the outermost
    // pixels instead of cutting half of it off.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), groupRadius, groupRadius);
    painter.fillPath(shape, fill);
    painter.strokePath(shape, QPen(border, 1));
}

void SavedGroupCard::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    emit hoverChanged(true);
}

void SavedGroupCard::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    emit hoverChanged(false);
}

void SavedGroupCard::contextMenuEvent(QContextMenuEvent *event)
{
    // popup() returns at once, so the menu lives on the heap and deletes itself when closed; the
    // card as parent takes it along if it goes first.
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    connect(menu->addAction(SavedActions::showFolderEntry()), &QAction::triggered, this,
            &SavedGroupCard::showFolderRequested);
    menu->popup(event->globalPos());
}

} // namespace glimpsehold
