#include "library/ThumbnailRequests.h"

#include "services/images/ThumbnailLoader.h"

#include <QLoggingCategory>

namespace glimpsehold {

namespace {

Q_LOGGING_CATEGORY(lcThumbnailRequests, "local.glimpsehold.native.thumbnails")

QCoro::Task<std::optional<QImage>> fromTheSharedLoader(QString path, int maxPixelSize)
{
    return ThumbnailLoader::shared().thumbnail(std::move(path), maxPixelSize);
}

// Nobody awaits a request: what escapes it ends here as a missing image.
QCoro::Task<std::optional<QImage>> requestGuarded(ThumbnailView::Loader loader, QString path, int maxPixelSize)
{
    try {
        QCoro::Task<std::optional<QImage>> answer = loader(std::move(path), maxPixelSize);
        co_return co_await std::move(answer);
    } catch (const std::exception &error) {
        qCWarning(lcThumbnailRequests) << "thumbnail failed:" << error.what();
        co_return std::nullopt;
    }
}

int costInKiB(const QImage &image)
{
    return int(std::max<qint64>(1, image.sizeInBytes() / 1024));
}

} // namespace

ThumbnailRequests::ThumbnailRequests(int maxPixelSize, ThumbnailView::Loader loader, QObject *parent)
    : QObject(parent), m_maxPixelSize(maxPixelSize),
      m_loader(loader ? std::move(loader) : ThumbnailView::Loader(&fromTheSharedLoader)),
      m_images(int(byteLimit / 1024))
{
}

ThumbnailRequests::Answer ThumbnailRequests::thumbnail(const QString &path)
{
    if (const QImage *image = m_images.object(path))
        return {*image, false};
    if (m_failed.contains(path))
        return {std::nullopt, true};
    if (!m_running.contains(path)) {
        // Asked again: it moves to the front of the queue.
        m_waiting.removeOne(path);
        m_waiting.append(path);
        startWaiting();
    }
    return {};
}

void ThumbnailRequests::keepOnly(const QSet<QString> &visible)
{
    m_waiting.removeIf([&visible](const QString &path) { return !visible.contains(path); });
}

void ThumbnailRequests::retryFailed()
{
    m_failed.clear();
}

void ThumbnailRequests::startWaiting()
{
    while (m_running.size() < loadsAtOnce && !m_waiting.isEmpty()) {
        const QString path = m_waiting.takeLast();
        m_running.insert(path);
        QCoro::connect(requestGuarded(m_loader, path, m_maxPixelSize), this,
                       [this, path](std::optional<QImage> image) { finish(path, std::move(image)); });
    }
}

void ThumbnailRequests::finish(const QString &path, std::optional<QImage> image)
{
    m_running.remove(path);
    if (image && !image->isNull()) {
        const int cost = costInKiB(*image);
        m_images.insert(path, new QImage(std::move(*image)), cost);
    }
    else
        m_failed.insert(path);
    emit arrived(path);
    startWaiting();
}

} // namespace glimpsehold
