#pragma once

#include "looks/ThumbnailView.h"

#include <QCache>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace glimpsehold {

/// Thumbnails for the items a list paints, asked for only while they are in
/// view: one request per file, the newest first (what the user just scrolled
/// to), those scrolled away before their turn dropped, and a few loads at a
/// time so a long jump never queues hundreds. Finished images stay in a cache
/// bounded by bytes; they share their pixels with the loader's own cache.
class ThumbnailRequests final : public QObject {
    Q_OBJECT
public:
    /// About 50 thumbnails of 700 pixels.
    static constexpr qint64 byteLimit = qint64(64) * 1024 * 1024;
    static constexpr int loadsAtOnce = 2;

    explicit ThumbnailRequests(int maxPixelSize, ThumbnailView::Loader loader = {}, QObject *parent = nullptr);

    /// The image, when it is here; otherwise asks for it (once) and says so
    /// with arrived(). `failed` tells whether the file gave no image.
    struct Answer {
        std::optional<QImage> image;
        bool failed = false;
    };
    [[nodiscard]] Answer thumbnail(const QString &path);

    /// Forgets waiting requests for files not in `visible`; loads already
    /// running finish and are kept.
    void keepOnly(const QSet<QString> &visible);
    /// Gives up the images of files not in `visible`, to be loaded again
    /// when they are asked for.
    void keepImagesOnly(const QSet<QString> &visible);

    /// Files that gave no image are asked for again (one may be back).
    void retryFailed();

    [[nodiscard]] qsizetype waitingCount() const { return m_waiting.size(); }
    [[nodiscard]] int runningCount() const { return int(m_running.size()); }
    [[nodiscard]] int maxPixelSize() const { return m_maxPixelSize; }

signals:
    void arrived(const QString &path);

private:
    void startWaiting();
    void finish(const QString &path, std::optional<QImage> image);

    int m_maxPixelSize;
    ThumbnailView::Loader m_loader;
    QCache<QString, QImage> m_images; // cost in KiB
    QSet<QString> m_failed;
    QStringList m_waiting; // newest last
    QSet<QString> m_running;
};

} // namespace glimpsehold
