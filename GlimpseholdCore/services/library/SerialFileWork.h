#pragma once

#include "services/app/Detached.h"

#include <QCoro/QCoroTask>
#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <type_traits>

namespace glimpsehold {

/// File work whose steps must keep the order they were asked in: one thread
/// of its own, and turns that a job of several steps (a removal, an undo)
/// holds across its awaits, so the next job starts from the state the one
/// before left. On the GUI thread, like the coroutines that use it.
class SerialFileWork {
public:
    /// Held by a job while it runs; the next turn is granted once it ends,
    /// by end() or by being dropped, however its holder ends.
    class Turn {
    public:
        Turn() = default;
        /// Lets the next turn go; nothing when already ended.
        void end() { m_promise.reset(); }
        [[nodiscard]] bool isHeld() const { return m_promise != nullptr; }

    private:
        friend class SerialFileWork;
        explicit Turn(std::shared_ptr<QPromise<void>> promise) : m_promise(std::move(promise)) {}
        std::shared_ptr<QPromise<void>> m_promise;
    };

    SerialFileWork();
    /// Waits for the work handed over.
    ~SerialFileWork();
    SerialFileWork(const SerialFileWork &) = delete;
    SerialFileWork &operator=(const SerialFileWork &) = delete;

    /// Resumes once every turn taken before has ended, while `owner` lives
    /// (as detached() does). The waiting touches nothing of this object,
    /// which may be gone by then.
    [[nodiscard]] QCoro::Task<Turn> takeTurn(QObject &owner);

    /// Runs `work` on the thread after all work handed over before and
    /// resumes the caller with its result or its exception, while `owner`
    /// lives (detached()).
    template <typename Work>
    [[nodiscard]] QCoro::Task<std::invoke_result_t<Work>> run(QObject &owner, Work work)
    {
        return detached(owner, &m_thread, std::move(work));
    }
    /// Hands over work nobody awaits, after all work handed over before.
    /// `work` must not throw.
    void start(std::function<void()> work);
    /// Blocks until the work handed over so far is done. Turns are not work:
    /// one that waits stays waiting.
    void waitForDone();

private:
    QFuture<void> m_turns; // finished when the last turn taken has ended
    // Last: destroying it waits for the work.
    QThreadPool m_thread;
};

} // namespace glimpsehold
