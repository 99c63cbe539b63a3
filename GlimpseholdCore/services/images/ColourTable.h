#pragma once

#include <QList>
#include <QRgb>

#include <array>

namespace glimpsehold {

/// Up to 256 distinct 32-bit colours, each with its place in the order they
/// came in: the colours of a picture that fits a PNG palette, and then each
/// colour's index in that palette. Lookups only, once filled: safe to read
/// from many threads at once.
class ColourTable {
public:
    static constexpr int capacity = 256;

    ColourTable();

    /// Adds the colour unless the table holds it. False when it is new and
    /// the table is full: the table stays as it was.
    bool insert(QRgb colour);

    /// Adds the pixels, each with `setBits` set (an opaque format's alpha).
    /// False once one did not fit: the rest are not added.
    bool insertPixels(const QRgb *pixels, int count, QRgb setBits);

    /// The colour's place in the order of insertion; -1 when it is not held.
    [[nodiscard]] int indexOf(QRgb colour) const
    {
        for (quint32 slot = slotOf(colour);; slot = (slot + 1) % slotCount) {
            const int index = m_indexes[slot];
            if (index < 0 || m_colours[size_t(index)] == colour)
                return index;
        }
    }

    [[nodiscard]] int size() const { return m_size; }

    /// The colours in the order they came in.
    [[nodiscard]] QList<QRgb> colours() const;

private:
    // Four times the capacity: a lookup rarely probes past its first slot.
    static constexpr quint32 slotCount = 4 * capacity;

    [[nodiscard]] static quint32 slotOf(QRgb colour) { return (colour * 0x9E3779B1u) >> 22; }

    std::array<qint16, slotCount> m_indexes; // into m_colours; -1 for an empty slot
    std::array<QRgb, capacity> m_colours{};
    int m_size = 0;
};

} // namespace glimpsehold
