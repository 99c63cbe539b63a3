#pragma once

#include "platform/time/Clock.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace glimpsehold {

/// Tells a running task whether its slot has moved on. Cheap to copy; every
/// copy sees the same answer.
class CancellationToken {
public:
    CancellationToken() : m_state(std::make_shared<State>()) {}
    [[nodiscard]] bool isCancelled() const { return m_state->cancelled; }

private:
    friend class TaskSlot;
    struct State {
        bool cancelled = false;
        bool finished = false;
    };
    std::shared_ptr<State> m_state;
};

/// Holds at most one delayed or asynchronous task. Starting a new task cancels
/// the one held before. Cancelling never destroys a coroutine that is running
/// (a task may replace itself from inside): the old task sees its token
/// cancelled when it next checks, after its next co_await.
class TaskSlot {
public:
    using Body = std::function<QCoro::Task<>(CancellationToken)>;

    explicit TaskSlot(Clock &clock = Clock::shared()) : m_clock(&clock) {}
    ~TaskSlot() { cancel(); }
    TaskSlot(const TaskSlot &) = delete;
    TaskSlot &operator=(const TaskSlot &) = delete;

    /// Cancels the held task and starts `body` at once with a fresh token.
    /// What escapes `body` is logged, never lost silently.
    void start(Body body);
    /// Cancels the held task and runs `action` after `delay` unless cancelled first.
    void startAfter(Duration delay, std::function<void()> action);
    /// Cancels the held task, if any.
    void cancel();
    /// Whether a task was started here and has neither finished nor been cancelled.
    [[nodiscard]] bool isActive() const;

    [[nodiscard]] Clock &clock() const { return *m_clock; }

private:
    Clock *m_clock;
    CancellationToken m_current;
    bool m_hasTask = false;
    Clock::TimerId m_timer = 0;
};

} // namespace glimpsehold
