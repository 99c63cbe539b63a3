#include "services/images/ThumbnailLoader.h"

#include "platform/process/MemoryArenas.h"
#include "services/app/Detached.h"
#include "services/images/ImageInfo.h"

#include <algorithm>
#include <cmath>

namespace glimpsehold {

ThumbnailLoader::ThumbnailLoader(qsizetype countLimit, qint64 byteLimit, Clock &clock)
    : ThumbnailLoader(countLimit, byteLimit, nullptr, clock)
{
}

ThumbnailLoader::ThumbnailLoader(qsizetype countLimit, qint64 byteLimit, WorkPool *worker, Clock &clock)
    : m_cache(countLimit, byteLimit),
      m_ownWorker(worker ? nullptr : std::make_unique<WorkPool>(1)),
      m_worker(worker ? worker : m_ownWorker.get()),
      m_quiet(releaseWhenQuiet, [this] {
          m_worker->start([this] {
              m_cache.clear();
              MemoryArenas::releaseFreeMemory();
          });
      }, &clock)
{
    m_worker->setExpiryTimeout(-1);
}

ThumbnailLoader::~ThumbnailLoader()
{
    // The cache goes next: nothing may still be reading or filling it.
    m_worker->waitForDone();
}

ThumbnailLoader &ThumbnailLoader::shared()
{
    // It lives as long as the process: a test's clock would not.
    static ThumbnailLoader loader(countLimit, byteLimit, WorkPools::thumbnails(), Clock::system());
    return loader;
}

QString ThumbnailLoader::cacheKey(const QString &path, int maxPixelSize)
{
    return path + u'#' + QString::number(maxPixelSize);
}

QCoro::Task<std::optional<QImage>> ThumbnailLoader::thumbnail(QString path, int maxPixelSize, std::stop_token giveUp)
{
    // Named, not a temporary inside the co_await: g++ 12 corrupts the heap with
    // a capturing closure temporary there.
    m_quiet.touch();
    auto work = [this, path, maxPixelSize, giveUp] { return cachedOrMade(path, maxPixelSize, giveUp); };
    co_return co_await detached(m_workOwner, m_worker, std::move(work));
}

std::optional<QImage> ThumbnailLoader::cachedOrMade(const QString &path, int maxPixelSize,
                                                    const std::stop_token &giveUp)
{
    const QString key = cacheKey(path, maxPixelSize);
    if (auto cached = m_cache.find(key))
        return cached;
    // Nobody waits for it any more: a view scrolled past it while it queued.
    if (giveUp.stop_requested())
        return std::nullopt;
    auto made = quickThumbnail(path, maxPixelSize);
    if (made)
        m_cache.insert(key, *made);
    return made;
}

std::optional<QImage> ThumbnailLoader::quickThumbnail(const QString &path, int maxPixelSize)
{
    if (maxPixelSize <= 0)
        return std::nullopt;
    const auto reader = ImageInfo::openReader(path);
    if (!reader || !reader->canRead())
        return std::nullopt;
    // Formats that can (JPEG) decode straight at the reduced size; the size
    // is the stored one, before the orientation turns the picture.
    const QSize stored = reader->size();
    const int longer = std::max(stored.width(), stored.height());
    if (!stored.isEmpty() && longer > maxPixelSize) {
        const double scale = double(maxPixelSize) / longer;
        reader->setScaledSize(QSize(std::max(1, int(std::lround(stored.width() * scale))),
                                    std::max(1, int(std::lround(stored.height() * scale)))));
    }
    QImage image = reader->read();
    if (image.isNull())
        return std::nullopt;
    if (std::max(image.width(), image.height()) > maxPixelSize)
        image = image.scaled(maxPixelSize, maxPixelSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

} // namespace glimpsehold
