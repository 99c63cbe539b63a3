#pragma once

#include "models/Duration.h"

#include <chrono>
#include <functional>
#include <memory>

class QObject;

namespace glimpsehold {

class Clock;
class QuietTimer;
class WorkPool;

/// The one place that decides when the allocator's free pages go back to the
/// system. Work that frees large buffers (an encoding, a page of text, a
/// cache of thumbnails) only says that it ended, from any thread; once no end
/// was told for `quiet`, the free pages are given back once, on a worker.
/// Giving back walks the whole heap for a few milliseconds: a burst of ends
/// (a capture's encoding, its thumbnails, then its text) pays for it once,
/// and never on the GUI thread.
class MemoryGiveBack {
public:
    /// Short: a measurement of the app's memory a second or two after its
    /// work must find it given back.
    static constexpr Duration quiet = std::chrono::milliseconds(500);

    /// Timed by `clock` and run on `pool`, both of which must outlive this;
    /// `giveBack` does the giving (tests count it). Made on the GUI thread,
    /// whose event loop hears the ends.
    MemoryGiveBack(Clock &clock, WorkPool *pool, std::function<void()> giveBack);
    ~MemoryGiveBack();
    MemoryGiveBack(const MemoryGiveBack &) = delete;
    MemoryGiveBack &operator=(const MemoryGiveBack &) = delete;

    /// Large work ended: its freed memory may go back once things are
    /// quiet. Any thread; cheap enough to call after every such job.
    void largeWorkEnded();

    /// The process's one: the system clock, the user-initiated pool (the
    /// idle one may not run for long on a busy machine) and the allocator's
    /// own release. Lives as long as the process.
    static MemoryGiveBack &shared();

private:
    struct State;
    void startGivingBack();

    std::shared_ptr<State> m_state;
    std::unique_ptr<QObject> m_guiThread; // where ends from other threads are heard
    std::unique_ptr<QuietTimer> m_quiet;  // GUI thread
};

} // namespace glimpsehold
