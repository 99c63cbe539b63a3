#pragma once

#include "platform/Clock.h"
#include "platform/TaskSlot.h"

#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QFileSystemWatcher;

namespace glimpsehold {

/// Watches folders for any change and runs `onChange` once per batch of
/// changes, on the GUI thread. A change tells nothing about what changed:
/// the handler looks at the whole of its folders again.
///
/// One instance serves the whole application: each underlying watcher holds
/// an inotify instance of its own, and a user gets only 128 of them.
class FolderWatcher {
public:
    /// Changes that come within this time of the last batch wait for it and
    /// join one batch; the first change after a quiet spell is delivered at once.
    static constexpr Duration latency = std::chrono::milliseconds(400);

    explicit FolderWatcher(std::function<void()> onChange, Clock &clock = Clock::shared());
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

    /// The paths asked for, without duplicates, sorted.
    [[nodiscard]] const QStringList &watched() const { return m_watched; }
    /// Those of them actually watched right now.
    [[nodiscard]] QStringList active() const;

private:
    void noteChange();
    void deliver();

    std::function<void()> m_onChange;
    Clock &m_clock;
    TaskSlot m_delivery;
    std::optional<Duration> m_lastDelivery;
    QStringList m_watched;
    std::unique_ptr<QFileSystemWatcher> m_watcher;
};

} // namespace glimpsehold
