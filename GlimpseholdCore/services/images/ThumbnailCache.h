#pragma once

#include <QHash>
#include <QImage>
#include <QString>

#include <list>
#include <optional>
#include <utility>

namespace glimpsehold {

/// The most recently used thumbnails, bounded by count and by bytes; the
/// least recently used one goes first. Not thread-safe: one owner only.
class ThumbnailCache {
public:
    explicit ThumbnailCache(qsizetype countLimit, qint64 byteLimit);

    /// The image under `key`, now the most recently used; none on a miss.
    [[nodiscard]] std::optional<QImage> find(const QString &key);
    /// Keeps `image` under `key` (replacing what was there), then gives up
    /// the least recently used entries until both bounds hold. An image
    /// larger than the byte bound on its own is not kept.
    void insert(const QString &key, const QImage &image);

    /// Gives up every entry.
    void clear();

    [[nodiscard]] qsizetype count() const { return qsizetype(m_order.size()); }
    [[nodiscard]] qint64 bytes() const { return m_bytes; }

private:
    using Entry = std::pair<QString, QImage>;
    void erase(std::list<Entry>::iterator entry);

    qsizetype m_countLimit;
    qint64 m_byteLimit;
    qint64 m_bytes = 0;
    std::list<Entry> m_order; // most recently used first
    QHash<QString, std::list<Entry>::iterator> m_entries;
};

} // namespace glimpsehold
