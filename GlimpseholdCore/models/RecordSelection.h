#pragma once

#include "models/ScreenshotRecord.h"

#include <QList>

#include <iterator>
#include <numeric>
#include <utility>
#include <vector>

namespace glimpsehold {

/// Some of a list's records in an order of their own. It shares the list's
/// storage instead of copying the records: a large library's Inbox is
/// thousands of them. Read-only, and safe to keep: the list it holds stays
/// as it was when the selection was made.
class RecordSelection {
public:
    class Iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = ScreenshotRecord;
        using difference_type = std::ptrdiff_t;
        using pointer = const ScreenshotRecord *;
        using reference = const ScreenshotRecord &;

        Iterator() = default;
        reference operator*() const { return m_selection->at(m_position); }
        pointer operator->() const { return &m_selection->at(m_position); }
        reference operator[](difference_type offset) const { return m_selection->at(m_position + offset); }
        Iterator &operator++() { return *this += 1; }
        Iterator operator++(int) { return std::exchange(*this, *this + 1); }
        Iterator &operator--() { return *this -= 1; }
        Iterator operator--(int) { return std::exchange(*this, *this - 1); }
        Iterator &operator+=(difference_type offset)
        {
            m_position += offset;
            return *this;
        }
        Iterator &operator-=(difference_type offset) { return *this += -offset; }
        friend Iterator operator+(Iterator it, difference_type offset) { return it += offset; }
        friend Iterator operator+(difference_type offset, Iterator it) { return it += offset; }
        friend Iterator operator-(Iterator it, difference_type offset) { return it -= offset; }
        friend difference_type operator-(const Iterator &a, const Iterator &b) { return a.m_position - b.m_position; }
        friend bool operator==(const Iterator &a, const Iterator &b) { return a.m_position == b.m_position; }
        friend auto operator<=>(const Iterator &a, const Iterator &b) { return a.m_position <=> b.m_position; }

    private:
        friend class RecordSelection;
        Iterator(const RecordSelection *selection, qsizetype position) : m_selection(selection), m_position(position) {}
        const RecordSelection *m_selection = nullptr;
        qsizetype m_position = 0;
    };

    RecordSelection() = default;
    /// The records of `list` at `positions`, in that order.
    RecordSelection(QList<ScreenshotRecord> list, std::vector<qsizetype> positions)
        : m_list(std::move(list)), m_positions(std::move(positions))
    {
    }
    /// Every record of `list`, in its order.
    [[nodiscard]] static RecordSelection all(QList<ScreenshotRecord> list)
    {
        std::vector<qsizetype> positions(size_t(list.size()));
        std::iota(positions.begin(), positions.end(), qsizetype(0));
        return RecordSelection(std::move(list), std::move(positions));
    }

    [[nodiscard]] qsizetype size() const { return qsizetype(m_positions.size()); }
    [[nodiscard]] bool isEmpty() const { return m_positions.empty(); }
    // at(): the shared list is only read, never detached.
    [[nodiscard]] const ScreenshotRecord &at(qsizetype index) const { return m_list.at(m_positions[size_t(index)]); }
    [[nodiscard]] const ScreenshotRecord &operator[](qsizetype index) const { return at(index); }
    [[nodiscard]] Iterator begin() const { return Iterator(this, 0); }
    [[nodiscard]] Iterator end() const { return Iterator(this, size()); }

    /// The records as a list of their own (copies).
    [[nodiscard]] QList<ScreenshotRecord> toList() const { return QList<ScreenshotRecord>(begin(), end()); }

private:
    QList<ScreenshotRecord> m_list;
    std::vector<qsizetype> m_positions;
};

} // namespace glimpsehold
