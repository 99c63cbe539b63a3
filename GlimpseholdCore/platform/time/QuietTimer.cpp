#include "platform/time/QuietTimer.h"

namespace glimpsehold {

struct QuietTimer::State {
    Duration quiet;
    std::function<void()> action;
    Duration lastTouch{0};
    /// The clock of the call scheduled now, if any; only compared, never
    /// used: a test's clock may be gone, and its call with it.
    const Clock *timing = nullptr;
};

QuietTimer::QuietTimer(Duration quiet, std::function<void()> action, Clock *clock)
    : m_clock(clock), m_state(std::make_shared<State>(State{quiet, std::move(action)}))
{
}

void QuietTimer::touch()
{
    Clock &clock = m_clock ? *m_clock : Clock::shared();
    m_state->lastTouch = clock.monotonic();
    if (m_state->timing != &clock)
        schedule(m_state, clock, m_state->quiet);
}

void QuietTimer::schedule(const std::shared_ptr<State> &state, Clock &clock, Duration delay)
{
    state->timing = &clock;
    // The call looks at the time when it comes instead of being moved on
    // every touch.
    clock.schedule(delay, [weak = std::weak_ptr<State>(state), &clock] {
        const std::shared_ptr<State> state = weak.lock();
        if (!state || state->timing != &clock)
            return;
        state->timing = nullptr;
        const Duration sinceTouch = clock.monotonic() - state->lastTouch;
        if (sinceTouch < state->quiet) {
            schedule(state, clock, state->quiet - sinceTouch);
            return;
        }
        state->action();
    });
}

} // namespace glimpsehold
