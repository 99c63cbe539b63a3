#pragma once

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QThreadPool>
#include <QUnhandledException>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <type_traits>

namespace glimpsehold {

/// The thread pools work leaves the GUI thread on, one per priority, so
/// encoding a capture never waits behind text recognition.
struct WorkPools {
    /// PNG encoding, file writes and hashing the user is waiting for.
    static QThreadPool *userInitiated();
    /// Text recognition: one thread at normal priority, so the interface
    /// never competes with more than one core for it.
    static QThreadPool *utility();
    /// One thread at idle priority: what runs there runs only when a core
    /// would otherwise have nothing to do. It cannot be raised again (Linux
    /// lets no unprivileged thread leave idle priority), so nothing that
    /// others wait for may run there.
    static QThreadPool *background();
};

/// Runs `work` on `pool` and resumes the awaiting coroutine on its own thread
/// with the result. An exception thrown by `work` reaches the awaiter as
/// itself, not wrapped in QUnhandledException. `work` must not touch models.
template <typename Work>
QCoro::Task<std::invoke_result_t<Work>> detached(QThreadPool *pool, Work work)
{
    try {
        co_return co_await QtConcurrent::run(pool, std::move(work));
    } catch (const QUnhandledException &wrapped) {
        if (wrapped.exception())
            std::rethrow_exception(wrapped.exception());
        throw;
    }
}

} // namespace glimpsehold
