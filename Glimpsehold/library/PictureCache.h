#pragma once

#include <QCache>
#include <QPainter>
#include <QPixmap>
#include <QString>

namespace glimpsehold {

/// Pictures drawn once and copied on every paint while their key stays the
/// same: a grid's card frames (soft shadows, ring, rounded surface) and its
/// rounded thumbnails. Antialiased paths and smooth scaling cost a
/// millisecond or more a card; a copy of a pixmap costs a few microseconds.
/// The key names everything the picture shows; the cache adds the size and
/// the pixel ratio. Bounded by bytes, the least recently used go first.
class PictureCache {
public:
    explicit PictureCache(qint64 byteLimit) : m_pictures(int(byteLimit / 1024)) {}

    /// The picture under `key` at `size` and `ratio`; `draw` paints it into a
    /// transparent pixmap (antialiased, in device-independent pixels) when the
    /// cache has none.
    template <typename Draw>
    QPixmap picture(const QString &key, QSize size, qreal ratio, Draw &&draw)
    {
        const QString fullKey = key + u'|' + QString::number(size.width()) + u'x' + QString::number(size.height()) +
                                u'@' + QString::number(ratio);
        if (const QPixmap *found = m_pictures.object(fullKey))
            return *found;
        QPixmap pixmap = blank(size, ratio);
        {
            QPainter painter(&pixmap);
            painter.setRenderHint(QPainter::Antialiasing);
            draw(painter);
        }
        insert(fullKey, pixmap);
        return pixmap;
    }

    [[nodiscard]] qsizetype count() const { return m_pictures.count(); }
    void clear() { m_pictures.clear(); }

private:
    [[nodiscard]] static QPixmap blank(QSize size, qreal ratio);
    void insert(const QString &key, const QPixmap &pixmap);

    QCache<QString, QPixmap> m_pictures; // cost in KiB
};

} // namespace glimpsehold
