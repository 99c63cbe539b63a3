#pragma once

#include <QList>
#include <QSet>
#include <QUuid>
#include <Qt>

namespace glimpsehold {

/// The tray tiles the user has selected. It has no order of its own: every
/// operation that needs one takes the Inbox order (ids, newest first) from
/// the caller. It may hold ids that left that order until it is pruned.
struct TraySelection {
    /// The keys held during a tile's click. Ctrl stands in for ⌘.
    enum class Modifier { none, command, shift };

    QSet<QUuid> selected;

    /// The modifier of a click: Ctrl gives command (also with Shift held),
    /// else Shift gives shift, else none.
    [[nodiscard]] static Modifier modifier(Qt::KeyboardModifiers keys);

    /// One click on `id`: command or shift toggles it, a plain click makes it
    /// the only selected tile. A click on an id outside `order` changes nothing.
    void click(const QUuid &id, Modifier modifier, const QList<QUuid> &order);
    void clear() { selected.clear(); }
    /// Keeps only the selected ids that are also in `keeping`.
    void prune(const QSet<QUuid> &keeping);
    /// What a drag from `id` carries: the selected members of `order` in that
    /// order when `id` is selected, else `id` alone.
    [[nodiscard]] QList<QUuid> dragItems(const QUuid &id, const QList<QUuid> &order) const;
    /// The selected members of `order`, in that order.
    [[nodiscard]] QList<QUuid> ordered(const QList<QUuid> &order) const;

    friend bool operator==(const TraySelection &, const TraySelection &) = default;
};

} // namespace glimpsehold
