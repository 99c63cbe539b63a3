#pragma once

#include "services/images/ThumbnailCache.h"

#include <QCoro/QCoroTask>
#include <QImage>
#include <QString>
#include <QThreadPool>

#include <optional>

namespace glimpsehold {

/// Makes reduced images of image files for the thumbnail views and keeps the
/// most recent ones. Its work runs one call at a time on a worker thread of
/// its own, the only thread that ever touches the cache.
class ThumbnailLoader {
public:
    /// As many thumbnails as the views show at once, several times over.
    static constexpr qsizetype countLimit = 400;
    /// Memory the cache may hold: a bound the count alone does not give.
    static constexpr qint64 byteLimit = qint64(256) * 1024 * 1024;

    explicit ThumbnailLoader(qsizetype countLimit = ThumbnailLoader::countLimit,
                             qint64 byteLimit = ThumbnailLoader::byteLimit);
    ThumbnailLoader(const ThumbnailLoader &) = delete;
    ThumbnailLoader &operator=(const ThumbnailLoader &) = delete;

    /// The one loader the app uses, made on first use.
    static ThumbnailLoader &shared();

    /// The file's first image, upright, its longer side at most
    /// `maxPixelSize`; cached under the path and the size, so a file replaced
    /// at the same path keeps its thumbnail until the cache lets it go. None
    /// when the file is missing or no image; failures are not cached.
    /// Awaited from the GUI thread; resumes there.
    [[nodiscard]] QCoro::Task<std::optional<QImage>> thumbnail(QString path, int maxPixelSize);

    /// The same picture, made every time and never cached; any thread.
    [[nodiscard]] static std::optional<QImage> quickThumbnail(const QString &path, int maxPixelSize);

    /// "/path/to/x.png#512".
    [[nodiscard]] static QString cacheKey(const QString &path, int maxPixelSize);

private:
    std::optional<QImage> cachedOrMade(const QString &path, int maxPixelSize);

    ThumbnailCache m_cache; // touched only on m_worker
    QThreadPool m_worker;   // declared last: finishes its work before the cache goes
};

} // namespace glimpsehold
