#pragma once

#include "persistence/TextIndexStore.h"
#include "platform/time/Clock.h"

#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace glimpsehold {

/// Writes the text index off the GUI thread, coalescing changes: the first
/// change after a write waits `interval`, and the latest index then goes to
/// disk in one write. Writes run one at a time, in order, on a thread of the
/// writer's own; a write that a newer one has already overtaken is skipped.
/// A crash therefore loses at most the last `interval` of results, which are
/// simply recognised again. Failures, of any kind, are logged and otherwise
/// ignored: the next write brings the file up to date.
class TextIndexWriter {
public:
    static constexpr Duration defaultInterval{2000};
    /// What one write does; runs on the writer's thread.
    using Write = std::function<void(const TextIndexStore::Index &)>;

    explicit TextIndexWriter(TextIndexStore store, Clock &clock = Clock::shared(),
                             Duration interval = defaultInterval);
    TextIndexWriter(Write write, Clock &clock, Duration interval);
    /// Writes what is pending and waits for it.
    ~TextIndexWriter();
    TextIndexWriter(const TextIndexWriter &) = delete;
    TextIndexWriter &operator=(const TextIndexWriter &) = delete;

    /// Asks for `index` to be written. Cheap on the calling thread: the index
    /// is shared, not copied, and encoded on the writer's thread.
    void save(TextIndexStore::Index index);
    /// Writes what is pending now and waits until every write has finished (quit).
    void flush();
    /// Waits until the writes already started have finished; starts none.
    void waitForWrites();

    /// Whether a change waits for its write to start.
    [[nodiscard]] bool hasPending() const { return m_pending.has_value(); }

private:
    void startWrite();

    Write m_write;
    Clock *m_clock;
    Duration m_interval;
    std::optional<TextIndexStore::Index> m_pending;
    Clock::TimerId m_timer = 0;
    // The number of the latest write handed to the thread; older ones skip.
    std::shared_ptr<std::atomic<quint64>> m_latest = std::make_shared<std::atomic<quint64>>(0);
    QThreadPool m_thread;
};

} // namespace glimpsehold
