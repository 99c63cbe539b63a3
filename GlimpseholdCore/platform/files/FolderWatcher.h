#pragma once

#include "platform/time/Clock.h"
#include "platform/time/TaskSlot.h"

#include <QHash>
#include <QList>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QSocketNotifier;

namespace glimpsehold {

/// One change in a watched folder, as inotify tells it.
struct FolderEvent {
    enum class Kind {
        created,   // `path` appeared (made, or copied in)
        deleted,   // `path` was deleted; also a watched folder that was
        moved,     // `path` was renamed or moved to `destination`, both watched
        movedAway, // `path` was moved somewhere not watched
        arrived,   // `path` was moved in from somewhere not watched
        overflow,  // events were lost: anything may have changed
    };
    Kind kind = Kind::created;
    QString path;
    QString destination; // for moved
    friend bool operator==(const FolderEvent &, const FolderEvent &) = default;
};

/// Watches folders through inotify and runs `onChange` once per batch of
/// changes, on the GUI thread, with what happened to which entry: a move
/// out of a folder is told apart from a deletion, and a move between two
/// watched folders (a rename in place included) is paired by its cookie.
/// A watch sees the entries of its own folder, not below it, and a folder
/// that is deleted or moved away drops out of the watch.
///
/// One instance serves the whole application: each holds an inotify
/// instance of its own, and a user gets only 128 of them.
class FolderWatcher {
public:
    /// Changes that come within this time of the last batch wait for it and
    /// join one batch; the first change after a quiet spell is delivered at once.
    static constexpr Duration latency = std::chrono::milliseconds(400);

    using OnChange = std::function<void(const QList<FolderEvent> &)>;

    explicit FolderWatcher(OnChange onChange, Clock &clock = Clock::shared());
    ~FolderWatcher();
    FolderWatcher(const FolderWatcher &) = delete;
    FolderWatcher &operator=(const FolderWatcher &) = delete;

    /// Replaces what is watched with `paths` (duplicates dropped, sorted).
    /// Watching a folder also reports the removal of the folder itself. An
    /// unchanged list keeps the watch, but a path that dropped out of it
    /// (deleted and made again) or could not be watched before is added again.
    void watch(const QStringList &paths);
    /// Ends the watch and forgets the paths; a batch not yet delivered is dropped.
    void stop();
    /// Reads what inotify holds now and hands over every change not yet
    /// delivered, in place of the batch on its way (which then does not come):
    /// a decision about a missing file waits for no event already told.
    [[nodiscard]] QList<FolderEvent> takePending();

    /// The paths asked for, without duplicates, sorted.
    [[nodiscard]] const QStringList &watched() const { return m_watched; }
    /// Those of them actually watched right now.
    [[nodiscard]] QStringList active() const;

private:
    void readEvents();
    /// Reads the events inotify holds into m_pending; true when there were any.
    bool readAvailable();
    void noteChange();
    void deliver();
    void addWatch(const QString &path);
    void removeWatch(int descriptor);

    OnChange m_onChange;
    Clock &m_clock;
    TaskSlot m_delivery;
    std::optional<Duration> m_lastDelivery;
    QStringList m_watched;
    int m_inotify = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QHash<int, QString> m_folders; // watch descriptor → folder
    QList<FolderEvent> m_pending;
    QHash<quint32, qsizetype> m_movesOut; // cookie → its movedAway event in m_pending
};

} // namespace glimpsehold
