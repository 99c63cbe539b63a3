#pragma once

#include "models/Duration.h"

#include <QDeadlineTimer>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <stdexcept>

namespace glimpsehold {

/// A thread pool that can be stopped: from then on, work that has not
/// started is skipped (detached() throws WorkCancelled to its awaiter) and
/// running work may ask isStopping() to give up early. Stopping is for
/// good; it is how the app quits.
class WorkPool final : public QThreadPool {
public:
    explicit WorkPool(int maxThreads = 1, QThread::Priority priority = QThread::InheritPriority);

    /// Marks the pool stopped, without waiting. Any thread.
    void requestStop() { m_stopping.store(true, std::memory_order_release); }
    [[nodiscard]] bool isStopping() const { return m_stopping.load(std::memory_order_acquire); }
    /// requestStop(), then waits for running work until `deadline`. True
    /// when nothing runs any more.
    bool stop(QDeadlineTimer deadline);
    /// QThreadPool::start for a plain job, which is skipped once the pool is
    /// stopped. `job` must not throw.
    void start(std::function<void()> job);

private:
    std::atomic<bool> m_stopping{false};
};

/// What a job skipped at quit throws to its awaiter: no result, and no
/// failure of the work itself (nothing is to be marked as failed for it).
class WorkCancelled final : public std::runtime_error {
public:
    WorkCancelled() : std::runtime_error("The work was cancelled because Glimpsehold is quitting.") {}
};

/// The one owner of the process's thread pools, one per kind of work, so
/// encoding a capture never waits behind text recognition. docs/threads.md
/// lists every other way work leaves the GUI thread. At quit stopAll()
/// cancels what waits and waits, for a bounded time, for what runs.
struct WorkPools {
    /// PNG encoding, file writes and hashing the user is waiting for.
    static WorkPool *userInitiated();
    /// Text recognition: one thread at normal priority, so the interface
    /// never competes with more than one core for it.
    static WorkPool *utility();
    /// One thread at idle priority: what runs there runs only when a core
    /// would otherwise have nothing to do. It cannot be raised again (Linux
    /// lets no unprivileged thread leave idle priority), so nothing that
    /// others wait for may run there.
    static WorkPool *background();
    /// The PNG encoder's helpers, one a core: an encoding thread deflates
    /// strips of its image here and takes part itself.
    static WorkPool *pngStrips();
    /// The shared thumbnail loader's one worker, the only thread that
    /// touches its cache.
    static WorkPool *thumbnails();

    /// How long quitting waits for running work.
    static constexpr Duration quitBound = std::chrono::seconds(3);

    /// Stops every pool, then waits until `deadline` for running work:
    /// first the pools whose jobs wait for others (an encoding thread waits
    /// for its strips), the PNG strips last. No job waits for the calling
    /// thread, so this cannot deadlock on the GUI thread. True when nothing
    /// runs any more.
    static bool stopAll(QDeadlineTimer deadline);
    /// Whether no pool has work running or waiting.
    [[nodiscard]] static bool areIdle();
};

} // namespace glimpsehold
