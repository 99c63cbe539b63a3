/*
 * Runs one task at a time, each with its own token state. The coroutine or timer callback shares
 * ownership of that state, so it stays valid after the slot has moved on or is gone.
 */
#include "platform/time/TaskSlot.h"

#include <QDebug>

namespace glimpsehold {

namespace {

// Takes the body by value so a capturing lambda lives in this frame for as
// long as its coroutine runs.
QCoro::Task<> runGuarded(TaskSlot::Body body, CancellationToken token, std::function<void()> finished)
{
    try {
        co_await body(token);
    } catch (const std::exception &error) {
        qCritical() << "A scheduled task failed:" << error.what();
    }
    finished();
}

} // namespace

void TaskSlot::start(Body body)
{
    cancel();
    CancellationToken token;
    // Set before the body runs: it may reach this slot again before its first suspension, and
    // cancel() must then find this task.
    m_current = token;
    m_hasTask = true;
    auto state = token.m_state;
    runGuarded(std::move(body), token, [state] { state->finished = true; });
}

void TaskSlot::startAfter(Duration delay, std::function<void()> action)
{
    cancel();
    CancellationToken token;
    m_current = token;
    m_hasTask = true;
    auto state = token.m_state;
    m_timer = m_clock->schedule(delay, [state, action = std::move(action)] {
        if (state->cancelled)
            return;
        // Marked before the action, which may start this slot's next task.
        state->finished = true;
        action();
    });
}

void TaskSlot::cancel()
{
    if (!m_hasTask)
        return;
    m_current.m_state->cancelled = true;
    // Zero means no timer, as both clocks count ids from 1.
    if (m_timer != 0) {
        m_clock->cancel(m_timer);
        m_timer = 0;
    }
    m_hasTask = false;
}

bool TaskSlot::isActive() const
{
    return m_hasTask && !m_current.m_state->cancelled && !m_current.m_state->finished;
}

} // namespace glimpsehold
