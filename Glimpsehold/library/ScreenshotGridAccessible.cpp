/*
 * Presents a grid to assistive technology as a list of buttons that have no QObject of their own.
 * An item knows only its record's id and looks up the row again on each call, so sorting or
 * inserting rows does not leave it pointing at another screenshot. child() makes an item's
 * interface on first request, registers it with QAccessible and keeps its handle by record id; the
 * other lookups end in child() or compare against those ids. The destructor gives the handles
 * back.
 */
#include "library/ScreenshotGridAccessible.h"

#include "library/ScreenshotGrid.h"

#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace glimpsehold {

namespace {

// One screenshot of the grid, found by its record wherever its row went.
class ScreenshotItemAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    ScreenshotItemAccessible(ScreenshotGrid *grid, const QUuid &id) : m_grid(grid), m_id(id) {}

    [[nodiscard]] const QUuid &id() const { return m_id; }

    // Turns false once the record leaves the model or the grid is gone, though the interface
    // itself stays registered.
    bool isValid() const override { return index().isValid(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_grid ? m_grid->window()->windowHandle() : nullptr; }
    QList<std::pair<QAccessibleInterface *, QAccessible::Relation>>
    relations(QAccessible::Relation) const override
    {
        return {};
    }
    QAccessibleInterface *focusChild() const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_grid.data()); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }

    QString text(QAccessible::Text kind) const override
    {
        const QModelIndex item = index();
        if (!item.isValid())
            return {};
        switch (kind) {
        case QAccessible::Name:
            return item.data(Qt::AccessibleTextRole).toString();
        case QAccessible::Description:
            return m_grid->itemHint();
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString &) override {}

    QRect rect() const override
    {
        const QModelIndex item = index();
        if (!item.isValid())
            return {};
        // visualRect() covers the item's whole cell in viewport coordinates, so the reported frame
        // includes the spacing around a card.
        const QRect frame = m_grid->visualRect(item);
        return {m_grid->viewport()->mapToGlobal(frame.topLeft()), frame.size()};
    }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        const QModelIndex item = index();
        if (!item.isValid()) {
            state.invalid = true;
            return state;
        }
        state.focusable = true;
        state.selectable = true;
        // The current index survives when the grid loses focus, so it counts as focused only
        // together with the widget's own focus.
        state.focused = m_grid->hasFocus() && m_grid->currentIndex() == item;
        state.selected = m_grid->isSelected(item);
        // A cell that is partly scrolled out still intersects the viewport and counts as on
        // screen.
        state.offscreen = !m_grid->viewport()->rect().intersects(m_grid->visualRect(item));
        state.invisible = state.offscreen;
        return state;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast matters: the action base sits at another address than `this`, and a void
        // pointer cannot be adjusted by the receiver.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }

    QStringList actionNames() const override
    {
        const QModelIndex item = index();
        if (!item.isValid())
            return {};
        QStringList names;
        if (m_grid->hasPrimaryAction())
            names << pressAction();
        for (const CardAction &action : m_grid->actionsFor(item)) {
            if (action.isEnabled)
                names << action.title;
        }
        return names;
    }
    QString localizedActionDescription(const QString &name) const override
    {
        return name == pressAction() ? m_grid->itemHint() : name;
    }
    // Accepts the names that actionNames() gives out. The actions are built again here, so one
    // that was disabled in the meantime is not run, and an unknown name does nothing. Of two
    // enabled actions with one title, the first runs.
    void doAction(const QString &name) override
    {
        const QModelIndex item = index();
        if (!item.isValid())
            return;
        if (name == pressAction()) {
            m_grid->runPrimaryAction(item);
            return;
        }
        for (const CardAction &action : m_grid->actionsFor(item)) {
            if (action.title == name && action.isEnabled) {
                action.perform();
                return;
            }
        }
    }
    QStringList keyBindingsForAction(const QString &name) const override
    {
        if (name == pressAction())
            return {u"Return"_qs};
        return {};
    }

private:
    QModelIndex index() const
    {
        if (!m_grid)
            return {};
        const std::optional<int> row = m_grid->itemModel()->row(m_id);
        return row ? m_grid->itemModel()->index(*row) : QModelIndex();
    }

    // Clears itself when the grid is destroyed; index() then finds no row and the getters return
    // their empty answers.
    QPointer<ScreenshotGrid> m_grid;
    QUuid m_id;
};

} // namespace

ScreenshotGridAccessible::ScreenshotGridAccessible(ScreenshotGrid *grid) : QAccessibleWidget(grid, QAccessible::List)
{
}

ScreenshotGridAccessible::~ScreenshotGridAccessible()
{
    // These interfaces have no QObject whose destruction would make Qt drop them, so they are
    // unregistered and deleted here.
    for (const QAccessible::Id id : std::as_const(m_items))
        QAccessible::deleteAccessibleInterface(id);
}

QAccessibleInterface *ScreenshotGridAccessible::create(const QString &, QObject *object)
{
    if (auto *grid = qobject_cast<ScreenshotGrid *>(object))
        return new ScreenshotGridAccessible(grid);
    // Null lets QAccessible go on to its other factories.
    return nullptr;
}

ScreenshotGrid *ScreenshotGridAccessible::grid() const
{
    // Holds because the constructor takes nothing but a ScreenshotGrid.
    return static_cast<ScreenshotGrid *>(widget());
}

int ScreenshotGridAccessible::childCount() const
{
    return grid()->itemModel()->rowCount();
}

QAccessibleInterface *ScreenshotGridAccessible::child(int index) const
{
    if (index < 0 || index >= childCount())
        return nullptr;
    const QUuid id = grid()->itemModel()->id(index);
    if (const auto known = m_items.constFind(id); known != m_items.cend())
        return QAccessible::accessibleInterface(*known);
    auto *item = new ScreenshotItemAccessible(grid(), id);
    // Registering hands the interface to QAccessible, which owns it from here on; m_items keeps
    // only the handle.
    m_items.insert(id, QAccessible::registerAccessibleInterface(item));
    return item;
}

// Gives -1 for an interface of another kind, for a record this grid has made no item for, and for
// one that has left the model.
int ScreenshotGridAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    const auto *item = dynamic_cast<const ScreenshotItemAccessible *>(child);
    if (!item || !m_items.contains(item->id()))
        return -1;
    return grid()->itemModel()->row(item->id()).value_or(-1);
}

QAccessibleInterface *ScreenshotGridAccessible::childAt(int x, int y) const
{
    // The point arrives in screen coordinates. indexAt() goes by cells, so a point in the gap
    // beside a card still names that card, in line with rect().
    const QModelIndex item = grid()->indexAt(grid()->viewport()->mapFromGlobal(QPoint(x, y)));
    return item.isValid() ? child(item.row()) : nullptr;
}

QAccessibleInterface *ScreenshotGridAccessible::focusChild() const
{
    const QModelIndex current = grid()->currentIndex();
    return current.isValid() && grid()->hasFocus() ? child(current.row()) : nullptr;
}

} // namespace glimpsehold
