/*
 * Supplies real or virtual time and delayed calls, with a global pointer deciding which clock
 * shared() returns. Both kinds number their calls from 1 and keep them in a map until they run or
 * are cancelled. The event loop fires the real ones; advance() runs the virtual ones itself.
 */
#include "platform/time/Clock.h"

#include <QCoreApplication>
#include <QTimer>

namespace glimpsehold {

namespace {
Clock *g_installed = nullptr;
}

Clock &Clock::shared()
{
    return g_installed ? *g_installed : system();
}

Clock &Clock::system()
{
    static SystemClock *system = new SystemClock; // lives for the process
    return *system;
}

void Clock::setShared(Clock *clock)
{
    g_installed = clock;
}

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTimeUtc();
}

Duration SystemClock::monotonic() const
{
    return std::chrono::duration_cast<Duration>(std::chrono::steady_clock::now().time_since_epoch());
}

Clock::TimerId SystemClock::schedule(Duration delay, std::function<void()> action)
{
    const TimerId id = m_nextId++;
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    connect(timer, &QTimer::timeout, this, [this, id, timer, action = std::move(action)] {
        // Forgotten first, so an action that cancels its own id finds nothing; the timer is still
        // emitting, so its deletion is deferred.
        m_timers.erase(id);
        timer->deleteLater();
        action();
    });
    m_timers.emplace(id, timer);
    timer->start(std::max(delay, Duration::zero()));
    return id;
}

void SystemClock::cancel(TimerId id)
{
    const auto it = m_timers.find(id);
    if (it == m_timers.end())
        return;
    if (it->second)
        it->second->deleteLater();
    // The deletion is only queued, so the timer still exists and must not fire before it.
    if (auto *timer = qobject_cast<QTimer *>(it->second.data()))
        timer->stop();
    m_timers.erase(it);
}

VirtualClock::VirtualClock(QDateTime start) : m_start(std::move(start)) {}

QDateTime VirtualClock::now() const
{
    return m_start.addMSecs(m_elapsed.count());
}

Duration VirtualClock::monotonic() const
{
    return m_elapsed;
}

Clock::TimerId VirtualClock::schedule(Duration delay, std::function<void()> action)
{
    const TimerId id = m_nextId++;
    m_queue.emplace(Key{m_elapsed + std::max(delay, Duration::zero()), id}, std::move(action));
    return id;
}

void VirtualClock::cancel(TimerId id)
{
    for (auto it = m_queue.begin(); it != m_queue.end(); ++it) {
        if (it->first.id == id) {
            m_queue.erase(it);
            return;
        }
    }
}

void VirtualClock::advance(Duration step)
{
    const Duration target = m_elapsed + step;
    while (!m_queue.empty() && m_queue.begin()->first.due <= target) {
        // Taken out first, so the action may change the queue. Advancing from 0 by 10, a call due
        // at 4 that schedules another after 3 sees it run at 7 in this loop.
        auto node = m_queue.extract(m_queue.begin());
        m_elapsed = std::max(m_elapsed, node.key().due);
        node.mapped()();
    }
    m_elapsed = target;
}

} // namespace glimpsehold
