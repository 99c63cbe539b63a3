#include "library/ThumbnailRequests.h"

#include <algorithm>

namespace glimpsehold {

namespace {

int costInKiB(const QImage &image)
{
    return int(std::max<qint64>(1, image.sizeInBytes() / 1024));
}

} // namespace

ThumbnailRequests::ThumbnailRequests(int maxPixelSize, ThumbnailView::Loader loader, QObject *parent)
    : QObject(parent), m_maxPixelSize(maxPixelSize),
      m_loader(loader ? std::move(loader) : ThumbnailView::sharedLoader()),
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

void ThumbnailRequests::keepImagesOnly(const QSet<QString> &visible)
{
    for (const QString &path : m_images.keys()) {
        if (!visible.contains(path))
            m_images.remove(path);
    }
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
        QCoro::connect(ThumbnailView::guardedLoad(m_loader, path, m_maxPixelSize), this,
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
