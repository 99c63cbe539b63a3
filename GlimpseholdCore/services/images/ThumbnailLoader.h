#pragma once

#include "platform/time/QuietTimer.h"
#include "services/app/WorkPools.h"
#include "services/images/ThumbnailCache.h"

#include <QCoro/QCoroTask>
#include <QImage>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <stop_token>

namespace glimpsehold {

/// Makes reduced images of image files for the thumbnail views and keeps the
/// most recent ones while they are being asked for. Its work runs one call at
/// a time on a worker thread of its own, the only thread that ever touches
/// the cache.
class ThumbnailLoader {
public:
    /// As many thumbnails as the views show at once, several times over.
    static constexpr qsizetype countLimit = 400;
    /// Memory the cache may hold: a bound the count alone does not give.
    static constexpr qint64 byteLimit = qint64(256) * 1024 * 1024;
    /// Once no thumbnail has been asked for this long, the cache is emptied
    /// and its memory given back: the app waits in the tray for days, and a
    /// thumbnail of every capture it has shown would stay otherwise. The
    /// views keep the pictures they show.
    static constexpr Duration releaseWhenQuiet = std::chrono::seconds(10);

    /// With a worker of its own; `clock` times the release.
    explicit ThumbnailLoader(qsizetype countLimit = ThumbnailLoader::countLimit,
                             qint64 byteLimit = ThumbnailLoader::byteLimit, Clock &clock = Clock::shared());
    /// Waits for its worker's work.
    ~ThumbnailLoader();
    ThumbnailLoader(const ThumbnailLoader &) = delete;
    ThumbnailLoader &operator=(const ThumbnailLoader &) = delete;

    /// The one loader the app uses, made on first use; its worker is
    /// WorkPools::thumbnails(), stopped at quit.
    static ThumbnailLoader &shared();

    /// The file's first image, upright, its longer side at most
    /// `maxPixelSize`; cached under the path and the size, so a file replaced
    /// at the same path keeps its thumbnail until the cache lets it go. None
    /// when the file is missing or no image; failures are not cached.
    /// A load given up (`giveUp` stopped) before its turn on the worker reads
    /// no file: it answers the cached image or none. Awaited from the GUI
    /// thread; resumes there.
    [[nodiscard]] QCoro::Task<std::optional<QImage>> thumbnail(QString path, int maxPixelSize,
                                                               std::stop_token giveUp = {});

    /// The same picture, made every time and never cached; any thread.
    [[nodiscard]] static std::optional<QImage> quickThumbnail(const QString &path, int maxPixelSize);

    /// "/path/to/x.png#512".
    [[nodiscard]] static QString cacheKey(const QString &path, int maxPixelSize);

private:
    ThumbnailLoader(qsizetype countLimit, qint64 byteLimit, WorkPool *worker, Clock &clock);

    std::optional<QImage> cachedOrMade(const QString &path, int maxPixelSize, const std::stop_token &giveUp);

    ThumbnailCache m_cache; // touched only on m_worker
    std::unique_ptr<WorkPool> m_ownWorker;
    WorkPool *m_worker; // one thread
    QuietTimer m_quiet;  // GUI thread
    QObject m_workOwner; // of the loads awaited: a loader that is gone resumes none
};

} // namespace glimpsehold
