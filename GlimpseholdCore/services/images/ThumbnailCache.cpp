/*
 * Images sit in a list in order of use and a hash holds iterators into it, so lookup and eviction
 * scan nothing.
 */
#include "services/images/ThumbnailCache.h"

namespace glimpsehold {

ThumbnailCache::ThumbnailCache(qsizetype countLimit, qint64 byteLimit)
    : m_countLimit(countLimit), m_byteLimit(byteLimit)
{
}

std::optional<QImage> ThumbnailCache::find(const QString &key)
{
    const auto found = m_entries.constFind(key);
    if (found == m_entries.cend())
        return std::nullopt;
    // Relinks the node without invalidating the iterator the hash holds.
    m_order.splice(m_order.begin(), m_order, *found);
    return m_order.front().second;
}

void ThumbnailCache::insert(const QString &key, const QImage &image)
{
    if (const auto found = m_entries.constFind(key); found != m_entries.cend())
        erase(*found);
    // Checked after the erase, so a refused image still drops the key's old one.
    if (image.sizeInBytes() > m_byteLimit || m_countLimit <= 0)
        return;
    m_order.emplace_front(key, image);
    m_entries.insert(key, m_order.begin());
    m_bytes += image.sizeInBytes();
    // The new entry alone fits both bounds, so this stops before reaching it.
    while (count() > m_countLimit || m_bytes > m_byteLimit)
        erase(std::prev(m_order.end()));
}

void ThumbnailCache::clear()
{
    m_order.clear();
    m_entries.clear();
    m_bytes = 0;
}

void ThumbnailCache::erase(std::list<Entry>::iterator entry)
{
    // The node goes last: its image and key are read first.
    m_bytes -= entry->second.sizeInBytes();
    m_entries.remove(entry->first);
    m_order.erase(entry);
}

} // namespace glimpsehold
