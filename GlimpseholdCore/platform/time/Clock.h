#pragma once

#include "models/Duration.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <coroutine>
#include <cstdint>
#include <functional>
#include <map>

namespace glimpsehold {

/// Wall time, monotonic time and delayed calls on the GUI thread. Every delay
/// in the app goes through a Clock, so tests swap in a VirtualClock and move
/// time forward instead of waiting.
class Clock {
public:
    using TimerId = std::uint64_t;

    virtual ~Clock() = default;

    /// Wall time, UTC.
    [[nodiscard]] virtual QDateTime now() const = 0;
    /// Time since an arbitrary start that never goes backwards.
    [[nodiscard]] virtual Duration monotonic() const = 0;
    /// Runs `action` once after `delay` on the GUI thread. Never runs it
    /// synchronously, even for a zero delay.
    virtual TimerId schedule(Duration delay, std::function<void()> action) = 0;
    /// Forgets a scheduled call that has not run yet; unknown ids are ignored.
    virtual void cancel(TimerId id) = 0;

    /// The process-wide clock (a SystemClock unless a test installed another).
    static Clock &shared();
    /// The SystemClock, whatever a test installed: for what lives as long as
    /// the process and must not keep a test's clock beyond its test.
    static Clock &system();
    /// Installs `clock` as the shared one (tests); nullptr restores the system clock.
    static void setShared(Clock *clock);

    /// `co_await clock.sleep(delay)` suspends a coroutine for `delay`.
    struct SleepAwaiter {
        Clock &clock;
        Duration delay;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle)
        {
            clock.schedule(delay, [handle] { handle.resume(); });
        }
        void await_resume() const noexcept {}
    };
    [[nodiscard]] SleepAwaiter sleep(Duration delay) { return {*this, delay}; }
};

/// The real clock: QTimer for delays, QElapsedTimer-style steady time.
class SystemClock final : public QObject, public Clock {
    Q_OBJECT
public:
    using QObject::QObject;
    QDateTime now() const override;
    Duration monotonic() const override;
    TimerId schedule(Duration delay, std::function<void()> action) override;
    void cancel(TimerId id) override;

private:
    TimerId m_nextId = 1;
    std::map<TimerId, QPointer<QObject>> m_timers;
};

/// A clock whose time moves only when told to. advance() runs every call that
/// falls due, in time order (then in the order scheduled), each at its own time.
class VirtualClock final : public Clock {
public:
    explicit VirtualClock(QDateTime start = QDateTime(QDate(2026, 1, 1), QTime(9, 0), Qt::UTC));

    QDateTime now() const override;
    Duration monotonic() const override;
    TimerId schedule(Duration delay, std::function<void()> action) override;
    void cancel(TimerId id) override;

    /// Moves time forward by `step`, running what falls due on the way.
    void advance(Duration step);
    /// Runs what is due now (the zero-delay calls) without moving time.
    void runDue() { advance(Duration::zero()); }
    /// Calls still waiting.
    [[nodiscard]] std::size_t pendingCount() const { return m_queue.size(); }

private:
    struct Key {
        Duration due;
        TimerId id;
        auto operator<=>(const Key &) const = default;
    };
    QDateTime m_start;
    Duration m_elapsed{0};
    TimerId m_nextId = 1;
    std::map<Key, std::function<void()>> m_queue;
};

} // namespace glimpsehold
