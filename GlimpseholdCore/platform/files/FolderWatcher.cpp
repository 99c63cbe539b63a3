#include "platform/files/FolderWatcher.h"

#include <QDebug>
#include <QFile>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <sys/inotify.h>
#include <unistd.h>

namespace glimpsehold {

namespace {

// What a saved folder's watch reports: its entries coming and going, and the
// folder itself going. Writes into files are not asked for: a change in a
// file's contents changes nothing the library follows.
constexpr quint32 watchMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF
    | IN_ONLYDIR;

} // namespace

FolderWatcher::FolderWatcher(OnChange onChange, Clock &clock)
    : m_onChange(std::move(onChange)), m_clock(clock), m_delivery(clock)
{
}

FolderWatcher::~FolderWatcher()
{
    stop();
}

void FolderWatcher::watch(const QStringList &paths)
{
    QStringList sorted = paths;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());

    if (sorted != m_watched) {
        stop();
        m_watched = std::move(sorted);
        if (m_watched.isEmpty())
            return;
        m_inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_inotify < 0) {
            qInfo() << "Not watching folders:" << qt_error_string(errno);
            return;
        }
        m_notifier = std::make_unique<QSocketNotifier>(m_inotify, QSocketNotifier::Read);
        // The notifier is ours: it never outlives `this`.
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] { readEvents(); });
    }
    if (m_inotify < 0)
        return;

    // inotify drops a deleted folder without a word, and a folder may have
    // been refused before: ask again for whatever is not being watched.
    const QStringList current = active();
    for (const QString &path : std::as_const(m_watched)) {
        if (!current.contains(path))
            addWatch(path);
    }
}

void FolderWatcher::addWatch(const QString &path)
{
    const int descriptor = ::inotify_add_watch(m_inotify, QFile::encodeName(path).constData(), watchMask);
    if (descriptor < 0) {
        qInfo() << "Not watching for now (tried again when the folders change):" << path;
        return;
    }
    m_folders.insert(descriptor, path);
}

void FolderWatcher::removeWatch(int descriptor)
{
    m_folders.remove(descriptor);
}

void FolderWatcher::stop()
{
    m_delivery.cancel();
    m_pending.clear();
    m_movesOut.clear();
    m_notifier.reset();
    if (m_inotify >= 0)
        ::close(m_inotify);
    m_inotify = -1;
    m_folders.clear();
    m_watched.clear();
}

QStringList FolderWatcher::active() const
{
    QStringList paths = m_folders.values();
    std::sort(paths.begin(), paths.end());
    return paths;
}

void FolderWatcher::readEvents()
{
    if (readAvailable())
        noteChange();
}

QList<FolderEvent> FolderWatcher::takePending()
{
    if (m_inotify >= 0)
        readAvailable();
    if (m_pending.isEmpty())
        return {};
    // Handed over as a batch would have been: the next change waits the latency from now.
    m_delivery.cancel();
    m_lastDelivery = m_clock.monotonic();
    m_movesOut.clear();
    return std::exchange(m_pending, {});
}

bool FolderWatcher::readAvailable()
{
    alignas(inotify_event) char buffer[16 * 1024];
    bool changed = false;
    for (;;) {
        const ssize_t length = ::read(m_inotify, buffer, sizeof buffer);
        if (length < 0 && errno == EINTR)
            continue;
        if (length <= 0)
            break;
        for (ssize_t offset = 0; offset < length;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + offset);
            offset += ssize_t(sizeof(inotify_event) + event->len);
            changed = true;
            if (event->mask & IN_Q_OVERFLOW) {
                m_pending << FolderEvent{FolderEvent::Kind::overflow, {}, {}};
                continue;
            }
            const QString folder = m_folders.value(event->wd);
            if (event->mask & IN_IGNORED) {
                removeWatch(event->wd); // the folder went; watch() adds it again when it is back
                continue;
            }
            if (folder.isEmpty())
                continue;
            if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF)) {
                // Where a watched folder went is not told: gone is what it is here.
                const auto kind = event->mask & IN_DELETE_SELF ? FolderEvent::Kind::deleted : FolderEvent::Kind::movedAway;
                m_pending << FolderEvent{kind, folder, {}};
                continue;
            }
            const QString path = folder + u'/' + QFile::decodeName(event->len > 0 ? event->name : "");
            if (event->mask & IN_CREATE) {
                m_pending << FolderEvent{FolderEvent::Kind::created, path, {}};
            } else if (event->mask & IN_DELETE) {
                m_pending << FolderEvent{FolderEvent::Kind::deleted, path, {}};
            } else if (event->mask & IN_MOVED_FROM) {
                // Away, until the other half of the move turns up in a watched folder.
                m_movesOut.insert(event->cookie, m_pending.size());
                m_pending << FolderEvent{FolderEvent::Kind::movedAway, path, {}};
            } else if (event->mask & IN_MOVED_TO) {
                if (const auto out = m_movesOut.constFind(event->cookie); out != m_movesOut.cend()) {
                    FolderEvent &moved = m_pending[*out];
                    moved.kind = FolderEvent::Kind::moved;
                    moved.destination = path;
                    m_movesOut.erase(out);
                } else {
                    m_pending << FolderEvent{FolderEvent::Kind::arrived, path, {}};
                }
            }
        }
    }
    return changed;
}

void FolderWatcher::noteChange()
{
    if (m_delivery.isActive())
        return; // joins the batch already on its way
    Duration delay = Duration::zero();
    if (m_lastDelivery)
        delay = std::max(Duration::zero(), *m_lastDelivery + latency - m_clock.monotonic());
    m_delivery.startAfter(delay, [this] { deliver(); });
}

void FolderWatcher::deliver()
{
    m_lastDelivery = m_clock.monotonic();
    const QList<FolderEvent> events = std::exchange(m_pending, {});
    m_movesOut.clear();
    if (m_onChange)
        m_onChange(events);
}

} // namespace glimpsehold
