/*
 * A hash table with linear probing whose slots hold indexes into an array kept in insertion order.
 * With at most 256 of 1024 slots taken, a probe always meets an empty one and ends.
 */
#include "services/images/ColourTable.h"

namespace glimpsehold {

static_assert(ColourTable::capacity * 4 == 1 << 10, "slotOf() takes the top ten bits of the hash");

ColourTable::ColourTable()
{
    m_indexes.fill(-1);
}

bool ColourTable::insert(QRgb colour)
{
    quint32 slot = slotOf(colour);
    for (; m_indexes[slot] >= 0; slot = (slot + 1) % slotCount)
        if (m_colours[size_t(m_indexes[slot])] == colour)
            return true;
    // Tested after the probe, so a full table still accepts a colour it holds.
    if (m_size == capacity)
        return false;
    m_colours[size_t(m_size)] = colour;
    m_indexes[slot] = qint16(m_size++);
    return true;
}

bool ColourTable::insertPixels(const QRgb *pixels, int count, QRgb setBits)
{
    // Screens repeat a colour along a row far more often than not.
    QRgb last = 0;
    // Needed because 0 is itself a possible colour.
    bool hasLast = false;
    for (int x = 0; x < count; ++x) {
        const QRgb colour = pixels[x] | setBits;
        if (hasLast && colour == last)
            continue;
        if (!insert(colour))
            return false;
        last = colour;
        hasLast = true;
    }
    return true;
}

QList<QRgb> ColourTable::colours() const
{
    return QList<QRgb>(m_colours.begin(), m_colours.begin() + m_size);
}

} // namespace glimpsehold
