/*
 * Turns clicks into changes to one set of ids and reads that set back in an order the caller
 * supplies. Only click, clear and prune change the set; ordered skips selected ids that the given
 * order lacks, but they stay selected.
 */
#include "models/TraySelection.h"

namespace glimpsehold {

TraySelection::Modifier TraySelection::modifier(Qt::KeyboardModifiers keys)
{
    if (keys.testFlag(Qt::ControlModifier))
        return Modifier::command;
    if (keys.testFlag(Qt::ShiftModifier))
        return Modifier::shift;
    return Modifier::none;
}

void TraySelection::click(const QUuid &id, Modifier modifier, const QList<QUuid> &order)
{
    if (!order.contains(id))
        return;
    switch (modifier) {
    case Modifier::command:
    case Modifier::shift:
        // remove reports whether the id was present, so one call both deselects and tells when to
        // insert instead.
        if (!selected.remove(id))
            selected.insert(id);
        return;
    case Modifier::none:
        selected = {id};
        return;
    }
}

void TraySelection::prune(const QSet<QUuid> &keeping)
{
    selected.intersect(keeping);
}

QList<QUuid> TraySelection::dragItems(const QUuid &id, const QList<QUuid> &order) const
{
    // Dragging an unselected tile leaves the selection as it was.
    if (!selected.contains(id))
        return {id};
    return ordered(order);
}

QList<QUuid> TraySelection::ordered(const QList<QUuid> &order) const
{
    QList<QUuid> members;
    for (const QUuid &id : order) {
        if (selected.contains(id))
            members.append(id);
    }
    return members;
}

} // namespace glimpsehold
