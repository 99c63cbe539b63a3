#include "services/app/WorkPools.h"

#include "platform/process/ThreadHandOff.h"

#include <QThread>

#include <algorithm>
#include <array>
#include <climits>

namespace glimpsehold {

WorkPool::WorkPool(int maxThreads, QThread::Priority priority)
{
    setMaxThreadCount(maxThreads);
    setThreadPriority(priority);
}

bool WorkPool::stop(QDeadlineTimer deadline)
{
    requestStop();
    // Jobs queued before the stop still pass through, each returning at once.
    const bool done = waitForDone(int(std::clamp<qint64>(deadline.remainingTime(), -1, INT_MAX)));
    if (done)
        ThreadHandOff::acquire(this);
    return done;
}

void WorkPool::start(std::function<void()> job)
{
    ThreadHandOff::start(*this, [this, job = std::move(job)] {
        if (!isStopping())
            job();
    });
}

namespace {

// Made on first use and never destroyed: a job may still run while the
// process's statics go, and a pool destroyed then would wait on it there.
struct Pools {
    WorkPool userInitiated{std::max(2, QThread::idealThreadCount())};
    WorkPool utility{1};
    WorkPool background{1, QThread::IdlePriority};
    WorkPool pngStrips{std::max(1, QThread::idealThreadCount())};
    WorkPool thumbnails{1};

    // Waiting order: whoever waits for another pool's jobs comes before it.
    [[nodiscard]] std::array<WorkPool *, 5> inWaitingOrder()
    {
        return {&userInitiated, &utility, &background, &thumbnails, &pngStrips};
    }
};

std::atomic<bool> processPoolsMade{false};

Pools &processPools()
{
    static Pools *const shared = [] {
        auto *made = new Pools;
        processPoolsMade = true;
        return made;
    }();
    return *shared;
}

} // namespace

WorkPool *WorkPools::userInitiated()
{
    return &processPools().userInitiated;
}

WorkPool *WorkPools::utility()
{
    return &processPools().utility;
}

WorkPool *WorkPools::background()
{
    return &processPools().background;
}

WorkPool *WorkPools::pngStrips()
{
    return &processPools().pngStrips;
}

WorkPool *WorkPools::thumbnails()
{
    return &processPools().thumbnails;
}

bool WorkPools::stopAll(QDeadlineTimer deadline)
{
    const auto all = processPools().inWaitingOrder();
    // All at once first: nothing queued anywhere starts while the others are waited for.
    for (WorkPool *pool : all)
        pool->requestStop();
    bool settled = true;
    for (WorkPool *pool : all)
        settled = pool->stop(deadline) && settled;
    return settled;
}

bool WorkPools::areIdle()
{
    if (!processPoolsMade)
        return true;
    const auto all = processPools().inWaitingOrder();
    return std::all_of(all.begin(), all.end(), [](const WorkPool *pool) { return pool->activeThreadCount() == 0; });
}

} // namespace glimpsehold
