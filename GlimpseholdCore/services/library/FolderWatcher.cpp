/*
 * Watches a set of paths and reports changes through one callback that carries no details. Signals
 * from the system watcher pass through noteChange(), which schedules a single delivery for a whole
 * burst. Calling watch() again with the same paths keeps the watcher and adds back those that
 * dropped out.
 */
#include "services/library/FolderWatcher.h"

#include <QDebug>
#include <QFileSystemWatcher>

#include <algorithm>

namespace glimpsehold {

FolderWatcher::FolderWatcher(std::function<void()> onChange, Clock &clock)
    : m_onChange(std::move(onChange)), m_clock(clock), m_delivery(clock)
{
}

FolderWatcher::~FolderWatcher()
{
    stop();
}

void FolderWatcher::watch(const QStringList &paths)
{
    // Sorted and without duplicates, the same folders given in another order compare equal and do
    // not restart the watcher.
    QStringList sorted = paths;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());

    if (sorted != m_watched) {
        stop();
        m_watched = std::move(sorted);
        if (m_watched.isEmpty())
            return;
        m_watcher = std::make_unique<QFileSystemWatcher>();
        QObject::connect(m_watcher.get(), &QFileSystemWatcher::directoryChanged, [this] { noteChange(); });
        QObject::connect(m_watcher.get(), &QFileSystemWatcher::fileChanged, [this] { noteChange(); });
    }
    if (!m_watcher)
        return;

    // inotify drops a deleted folder without a word, and a folder may have
    // been refused before: ask again for whatever is not being watched.
    const QStringList current = active();
    QStringList missing;
    for (const QString &path : std::as_const(m_watched)) {
        if (!current.contains(path))
            missing << path;
    }
    if (missing.isEmpty())
        return;
    const QStringList refused = m_watcher->addPaths(missing);
    if (!refused.isEmpty())
        qInfo() << "Not watching for now (tried again when the folders change):" << refused;
}

void FolderWatcher::stop()
{
    m_delivery.cancel();
    m_watcher.reset();
    m_watched.clear();
}

QStringList FolderWatcher::active() const
{
    if (!m_watcher)
        return {};
    return m_watcher->directories() + m_watcher->files();
}

void FolderWatcher::noteChange()
{
    if (m_delivery.isActive())
        return; // joins the batch already on its way
    // The first change goes out without a wait, later ones at least the latency after the previous
    // delivery. If the latency were 2 s, a change 0.5 s after a delivery would wait 1.5 s, and one
    // 3 s after it would not wait.
    Duration delay = Duration::zero();
    if (m_lastDelivery)
        delay = std::max(Duration::zero(), *m_lastDelivery + latency - m_clock.monotonic());
    m_delivery.startAfter(delay, [this] { deliver(); });
}

void FolderWatcher::deliver()
{
    // Taken before the callback runs, so its running time counts towards the spacing.
    m_lastDelivery = m_clock.monotonic();
    if (m_onChange)
        m_onChange();
}

} // namespace glimpsehold
