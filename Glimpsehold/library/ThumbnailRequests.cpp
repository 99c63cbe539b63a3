/*
 * Serves a painting list from a cache and turns each miss into a background load. A path asked for
 * through thumbnail() waits in a list, moves to the table of running loads when there is room, and
 * comes back through finish() as a cached image or a remembered failure. Both keepOnly() and
 * finish() free places in that table, so both end by starting more loads.
 */
#include "library/ThumbnailRequests.h"

#include <algorithm>

namespace glimpsehold {

namespace {

int costInKiB(const QImage &image)
{
    // The cache counts in KiB so that byte totals fit an int. 1,400,000 bytes cost 1367 of 65536,
    // and an image under 1024 bytes costs 1 so that it still counts.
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
        // The end of the list is served first: with a, b, c waiting, asking for a again gives b,
        // c, a, and a starts next.
        m_waiting.append(path);
        startWaiting();
    }
    return {};
}

void ThumbnailRequests::keepOnly(const QSet<QString> &visible)
{
    m_waiting.removeIf([&visible](const QString &path) { return !visible.contains(path); });
    for (auto load = m_running.begin(); load != m_running.end();) {
        if (visible.contains(load.key())) {
            ++load;
            continue;
        }
        load->request_stop();
        load = m_running.erase(load);
    }
    startWaiting();
}

void ThumbnailRequests::keepImagesOnly(const QSet<QString> &visible)
{
    // keys() returns a list of its own, so removing entries does not disturb the loop.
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
        const std::stop_source load;
        // Entered before the load starts, so that finish() can find it however soon the answer
        // comes.
        m_running.insert(path, load);
        QCoro::connect(ThumbnailView::guardedLoad(m_loader, path, m_maxPixelSize, load.get_token()), this,
                       [this, path, load](std::optional<QImage> image) { finish(path, load, std::move(image)); });
    }
}

void ThumbnailRequests::finish(const QString &path, const std::stop_source &load, std::optional<QImage> image)
{
    // A load given up may answer after the file was asked for again.
    const auto running = m_running.constFind(path);
    // Copies of a stop source compare equal only when they share a stop state, which tells this
    // load from a later one for the same path.
    const bool current = running != m_running.cend() && *running == load;
    if (current)
        m_running.erase(running);
    if (image && !image->isNull()) {
        // Read before it was given up: worth keeping.
        const int cost = costInKiB(*image);
        m_images.insert(path, new QImage(std::move(*image)), cost);
        emit arrived(path);
    } else if (current) {
        m_failed.insert(path);
        emit arrived(path);
    }
    // Otherwise skipped, or read by a load given up: asked for again when in view.
    startWaiting();
}

} // namespace glimpsehold
