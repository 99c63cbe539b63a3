/*
 * Runs file work on a pool of one thread and grants turns by chaining futures, each turn waiting
 * for the one taken before it.
 */
#include "services/library/SerialFileWork.h"

#include "platform/process/ThreadHandOff.h"

#include <utility>

namespace glimpsehold {

SerialFileWork::SerialFileWork()
{
    m_thread.setMaxThreadCount(1);
}

SerialFileWork::~SerialFileWork()
{
    waitForDone();
}

QCoro::Task<SerialFileWork::Turn> SerialFileWork::takeTurn(QObject &owner)
{
    // Finished when dropped, however the holder ends.
    std::shared_ptr<QPromise<void>> promise(new QPromise<void>, [](QPromise<void> *held) {
        held->finish();
        delete held;
    });
    promise->start();
    // Swapped before the wait, so a caller that comes while this one is suspended queues behind
    // this turn, not beside it.
    const QFuture<void> previous = std::exchange(m_turns, promise->future());
    Turn turn(std::move(promise));
    detail::FinishedWork previousEnded(previous, owner);
    co_await previousEnded;
    co_return turn;
}

void SerialFileWork::start(std::function<void()> work)
{
    ThreadHandOff::start(m_thread, std::move(work));
}

void SerialFileWork::waitForDone()
{
    ThreadHandOff::waitForDone(m_thread);
}

} // namespace glimpsehold
