#pragma once

#include <QList>
#include <QSet>
#include <QUuid>

#include <functional>
#include <optional>

namespace glimpsehold {

/// The records the naming window works through: the one it shows and, in
/// order, those waiting behind it. Knows only ids; enqueue() and open() never
/// line up an id that is already shown or waiting.
class NamingQueue {
public:
    [[nodiscard]] const std::optional<QUuid> &current() const { return m_current; }
    [[nodiscard]] const QList<QUuid> &pending() const { return m_pending; }

    /// Shows `id` at once when nothing is shown, else lines it up at the end.
    /// True when it became the current one.
    bool enqueue(const QUuid &id);
    /// Shows `id` now; the record shown before comes back next.
    void open(const QUuid &id);
    /// Moves on to the first pending id that is still available; the ones that
    /// are not are dropped. None when the queue ran out (it is then empty).
    std::optional<QUuid> advance(const std::function<bool(const QUuid &)> &isAvailable);
    /// Forgets `ids`. True when the current one was among them; the caller
    /// advances when it wants the next.
    bool remove(const QSet<QUuid> &ids);
    /// Empties the queue.
    void deferAll();

    friend bool operator==(const NamingQueue &, const NamingQueue &) = default;

private:
    std::optional<QUuid> m_current;
    QList<QUuid> m_pending;
};

} // namespace glimpsehold
