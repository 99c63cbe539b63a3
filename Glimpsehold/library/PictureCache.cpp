/*
 * Makes the cache's blank pixmaps and charges stored ones by pixel memory in KiB.
 */
#include "library/PictureCache.h"

#include <algorithm>

namespace glimpsehold {

QPixmap PictureCache::blank(QSize size, qreal ratio)
{
    QPixmap pixmap((QSizeF(size) * ratio).toSize().expandedTo(QSize(1, 1)));
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

void PictureCache::insert(const QString &key, const QPixmap &pixmap)
{
    // A 200 by 100 pixmap of depth 32 is 80,000 bytes, a cost of 78.
    const qint64 bytes = qint64(pixmap.width()) * pixmap.height() * std::max(1, pixmap.depth() / 8);
    m_pictures.insert(key, new QPixmap(pixmap), int(std::max<qint64>(1, bytes / 1024)));
}

} // namespace glimpsehold
