#pragma once

#include <QSemaphore>
#include <QThreadPool>

#include <utility>

namespace glimpsehold::test {

/// Keeps every thread of `pool` busy until released (or destroyed), so work
/// handed to the pool meanwhile waits in its queue: a test sees the state
/// before that work's result is in, whatever the machine's speed.
class HeldPool {
public:
    explicit HeldPool(QThreadPool *pool) : m_pool(pool)
    {
        m_threads = m_pool->maxThreadCount();
        for (int i = 0; i < m_threads; ++i)
            m_pool->start([this] {
                m_started.release();
                m_gate.acquire();
            });
        m_started.acquire(m_threads);
    }
    ~HeldPool() { release(); }
    HeldPool(const HeldPool &) = delete;
    HeldPool &operator=(const HeldPool &) = delete;

    /// Lets the pool go on, and waits until everything queued on it is done.
    void release()
    {
        if (m_threads == 0)
            return;
        m_gate.release(std::exchange(m_threads, 0));
        m_pool->waitForDone();
    }

private:
    QThreadPool *m_pool;
    int m_threads = 0;
    QSemaphore m_started;
    QSemaphore m_gate;
};

} // namespace glimpsehold::test
