#include "services/app/MemoryGiveBack.h"

#include "platform/Clock.h"
#include "platform/MemoryArenas.h"
#include "platform/QuietTimer.h"
#include "services/app/WorkPools.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <atomic>

namespace glimpsehold {

struct MemoryGiveBack::State {
    std::function<void()> giveBack;
    WorkPool *pool = nullptr;
    /// An end is on its way to the GUI thread: others need not post again.
    std::atomic<bool> endPosted{false};
    /// A give-back waits for the pool: the next one due joins it.
    std::atomic<bool> givingQueued{false};
};

MemoryGiveBack::MemoryGiveBack(Clock &clock, WorkPool *pool, std::function<void()> giveBack)
    : m_state(std::make_shared<State>()),
      m_guiThread(std::make_unique<QObject>()),
      m_quiet(std::make_unique<QuietTimer>(quiet, [this] { startGivingBack(); }, &clock))
{
    m_state->giveBack = std::move(giveBack);
    m_state->pool = pool;
}

MemoryGiveBack::~MemoryGiveBack() = default;

MemoryGiveBack &MemoryGiveBack::shared()
{
    // Never destroyed: a worker may tell an end while the statics go.
    static MemoryGiveBack *const process = [] {
        auto *made = new MemoryGiveBack(Clock::system(), WorkPools::userInitiated(), &MemoryArenas::releaseFreeMemory);
        // The first end may come from a worker: ends are heard where the clock runs.
        if (const QCoreApplication *application = QCoreApplication::instance())
            made->m_guiThread->moveToThread(application->thread());
        return made;
    }();
    return *process;
}

void MemoryGiveBack::largeWorkEnded()
{
    if (QThread::currentThread() == m_guiThread->thread()) {
        m_quiet->touch();
        return;
    }
    if (m_state->endPosted.exchange(true, std::memory_order_acq_rel))
        return;
    QMetaObject::invokeMethod(
        m_guiThread.get(),
        [this] {
            m_state->endPosted.store(false, std::memory_order_release);
            m_quiet->touch();
        },
        Qt::QueuedConnection);
}

void MemoryGiveBack::startGivingBack()
{
    if (m_state->givingQueued.exchange(true, std::memory_order_acq_rel))
        return;
    m_state->pool->start([state = m_state] {
        // Cleared first: what ends while this runs freed memory after it.
        state->givingQueued.store(false, std::memory_order_release);
        state->giveBack();
    });
}

} // namespace glimpsehold
