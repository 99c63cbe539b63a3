#pragma once

#include "platform/process/ThreadHandOff.h"
#include "services/app/WorkPools.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QFutureWatcher>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

namespace glimpsehold {

namespace detail {

// A detached work and what it returned or threw. The awaiting coroutine owns
// it; the worker reaches it through a plain pointer, so nothing of it is
// copied or freed on the worker's side.
template <typename Work, typename Result = std::invoke_result_t<Work>>
struct DetachedJob {
    explicit DetachedJob(Work work) : work(std::move(work)) {}
    void run()
    {
        try {
            value.emplace(work());
        } catch (...) {
            error = std::current_exception();
        }
    }
    Work work;
    std::optional<Result> value;
    std::exception_ptr error;
};
template <typename Work>
struct DetachedJob<Work, void> {
    explicit DetachedJob(Work work) : work(std::move(work)) {}
    void run()
    {
        try {
            work();
        } catch (...) {
            error = std::current_exception();
        }
    }
    Work work;
    std::exception_ptr error;
};

// Resumes the awaiting coroutine, on its own thread, once the future has
// finished, while its owner lives. The watcher is the owner's child: an owner
// that is gone takes it along, and the coroutine is never resumed. Its frame
// is left as it is (whatever it holds stays allocated): resuming it, or
// destroying it, would run code and destructors that touch the owner.
class FinishedWork {
public:
    FinishedWork(QFuture<void> future, QObject &owner) : m_future(std::move(future)), m_owner(&owner) {}

    bool await_ready() const { return m_future.isFinished() || m_future.isCanceled(); }
    void await_suspend(std::coroutine_handle<> awaiting)
    {
        auto *watcher = new QFutureWatcher<void>(m_owner);
        QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, awaiting] {
            watcher->deleteLater();
            awaiting.resume();
        });
        watcher->setFuture(m_future);
    }
    void await_resume() const {}

private:
    QFuture<void> m_future;
    QObject *m_owner;
};

template <typename Work>
QCoro::Task<std::invoke_result_t<Work>> detachedOn(QObject &owner, QThreadPool *pool, const WorkPool *stoppable,
                                                   Work work)
{
    // The frame outlives the work: a coroutine is destroyed only once it has
    // finished, and this one waits for the work.
    const auto job = std::make_unique<DetachedJob<Work>>(std::move(work));
    auto handed = [job = job.get(), stoppable] {
        ThreadHandOff::acquire(job);
        if (stoppable && stoppable->isStopping())
            job->error = std::make_exception_ptr(WorkCancelled());
        else
            job->run();
        ThreadHandOff::release(job);
    };
    FinishedWork finished(
        ThreadHandOff::submit(job.get(), [pool, &handed] { return QtConcurrent::run(pool, handed); }), owner);
    co_await finished;
    ThreadHandOff::acquire(job.get());
    if (job->error)
        std::rethrow_exception(job->error);
    if constexpr (!std::is_void_v<std::invoke_result_t<Work>>)
        co_return std::move(*job->value);
}

} // namespace detail

/// Runs `work` on `pool` and resumes the awaiting coroutine on its own thread
/// with the result, while `owner` lives: the object whose state the coroutine
/// touches once it resumes (a model, a coordinator; for a part of a model, the
/// model). Work whose owner is gone never resumes: the owner's destruction
/// ends the wait, and the coroutine, with every coroutine awaiting it, stays
/// suspended for good, touching nothing. An exception thrown by `work` reaches
/// the awaiter as itself. `work` must not touch models. On the owner's thread.
template <typename Work>
QCoro::Task<std::invoke_result_t<Work>> detached(QObject &owner, QThreadPool *pool, Work work)
{
    return detail::detachedOn(owner, pool, nullptr, std::move(work));
}

/// The same on a pool that may stop: once it has, `work` is skipped if it
/// has not started, and the awaiter gets WorkCancelled.
template <typename Work>
QCoro::Task<std::invoke_result_t<Work>> detached(QObject &owner, WorkPool *pool, Work work)
{
    return detail::detachedOn(owner, pool, pool, std::move(work));
}

} // namespace glimpsehold
