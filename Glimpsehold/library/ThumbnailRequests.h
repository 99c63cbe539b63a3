#pragma once

#include "looks/ThumbnailView.h"

#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <stop_token>

namespace glimpsehold {

/// Thumbnails for the items a list paints, asked for only while they are in
/// view: one request per file, the newest first (what the user just scrolled
/// to), those scrolled away before their turn dropped, and a screenful of
/// loads at a time so a long jump never queues hundreds. A load given up
/// before the loader starts on it reads nothing. Finished images stay in a
/// cache bounded by bytes; they share their pixels with the loader's own cache.
class ThumbnailRequests final : public QObject {
    Q_OBJECT
public:
    /// About 50 thumbnails of 700 pixels.
    static constexpr qint64 byteLimit = qint64(64) * 1024 * 1024;
    /// Loads handed to the loader at once: a screenful of the library
    /// window's cards (20 at its first size). Each answer comes back through a
    /// turn of the GUI thread, so a few at a time made a screenful of cards
    /// arrive in many turns, each with a repaint; at launch, when the grid asks
    /// before its first paint, the second eight came only after that paint.
    /// Loads given up cost nothing, so more at once wastes no reading; the
    /// bound keeps others who share the loader (the tray's tiles) from waiting
    /// behind more than a screenful.
    static constexpr int loadsAtOnce = 24;

    explicit ThumbnailRequests(int maxPixelSize, ThumbnailView::Loader loader = {}, QObject *parent = nullptr);

    /// The image, when it is here; otherwise asks for it (once) and says so
    /// with arrived(). `failed` tells whether the file gave no image.
    struct Answer {
        std::optional<QImage> image;
        bool failed = false;
    };
    [[nodiscard]] Answer thumbnail(const QString &path);

    /// Forgets requests for files not in `visible`: waiting ones, and loads
    /// the loader has not started (given up, they leave room for others).
    /// A load already reading finishes, and its image is kept.
    void keepOnly(const QSet<QString> &visible);
    /// Gives up the images of files not in `visible`, to be loaded again
    /// when they are asked for.
    void keepImagesOnly(const QSet<QString> &visible);

    /// Files that gave no image are asked for again (one may be back).
    void retryFailed();

    [[nodiscard]] qsizetype waitingCount() const { return m_waiting.size(); }
    [[nodiscard]] int runningCount() const { return int(m_running.size()); }
    /// Files whose answer came: an image held, or none to be had.
    [[nodiscard]] qsizetype answeredCount() const { return m_images.size() + m_failed.size(); }
    [[nodiscard]] int maxPixelSize() const { return m_maxPixelSize; }

signals:
    void arrived(const QString &path);

private:
    void startWaiting();
    void finish(const QString &path, const std::stop_source &load, std::optional<QImage> image);

    int m_maxPixelSize;
    ThumbnailView::Loader m_loader;
    QCache<QString, QImage> m_images; // cost in KiB
    QSet<QString> m_failed;
    QStringList m_waiting; // newest last
    QHash<QString, std::stop_source> m_running; // each load's way to give it up
};

} // namespace glimpsehold
