#pragma once

#include "platform/time/Clock.h"

#include <functional>
#include <memory>

namespace glimpsehold {

/// Runs an action once `quiet` has passed since the last touch(): after a
/// burst of use, to give back what the burst kept. However often it is
/// touched, at most one call is scheduled (a touch costs no timer, so it may
/// be made on every paint); the call does nothing once this is gone. GUI
/// thread only.
class QuietTimer {
public:
    /// Timed by `clock`, which must outlive this; without one, by the
    /// shared clock of the moment of each touch.
    QuietTimer(Duration quiet, std::function<void()> action, Clock *clock = nullptr);

    void touch();

private:
    struct State;
    static void schedule(const std::shared_ptr<State> &state, Clock &clock, Duration delay);

    Clock *m_clock;
    std::shared_ptr<State> m_state;
};

} // namespace glimpsehold
