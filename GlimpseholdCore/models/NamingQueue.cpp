/*
 * Holds one shown id and an ordered waiting list. New ids join at the back, while open() goes
 * ahead of them all. After remove() takes the shown id, nothing is current until advance(), open()
 * or enqueue() sets one.
 */
#include "models/NamingQueue.h"

namespace glimpsehold {

bool NamingQueue::enqueue(const QUuid &id)
{
    if (!m_current) {
        m_current = id;
        return true;
    }
    if (*m_current != id && !m_pending.contains(id))
        m_pending.append(id);
    return false;
}

void NamingQueue::open(const QUuid &id)
{
    if (m_current == id)
        return;
    // Leaving `id` in the list would show it a second time later. With A shown and B, C waiting,
    // open(C) shows C and leaves A, B waiting.
    m_pending.removeAll(id);
    if (m_current)
        m_pending.prepend(*m_current);
    m_current = id;
}

std::optional<QUuid> NamingQueue::advance(const std::function<bool(const QUuid &)> &isAvailable)
{
    m_current.reset();
    while (!m_pending.isEmpty()) {
        const QUuid next = m_pending.takeFirst();
        if (isAvailable(next)) {
            m_current = next;
            break;
        }
    }
    return m_current;
}

bool NamingQueue::remove(const QSet<QUuid> &ids)
{
    m_pending.removeIf([&](const QUuid &id) { return ids.contains(id); });
    if (m_current && ids.contains(*m_current)) {
        m_current.reset();
        return true;
    }
    return false;
}

void NamingQueue::deferAll()
{
    m_current.reset();
    m_pending.clear();
}

} // namespace glimpsehold
