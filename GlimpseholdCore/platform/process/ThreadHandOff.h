#pragma once

#include <QThreadPool>

#include <functional>
#include <utility>

// ThreadSanitizer sees the locks of glibc and of the C++ library, but not the
// futex-based ones inside Qt, which is not built with it: a job queued on a
// QThreadPool, a QSemaphore's release or a pool's waitForDone() look
// unsynchronised to it, and every hand-over through them is reported as a
// race. These name such a hand-over where our code makes it: what a thread did
// before release(token) happens before what another does after
// acquire(token). Nothing in other builds.

#if defined(__SANITIZE_THREAD__)
#define GLIMPSEHOLD_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define GLIMPSEHOLD_THREAD_SANITIZER 1
#endif
#endif

#if defined(GLIMPSEHOLD_THREAD_SANITIZER)
extern "C" {
void __tsan_acquire(void *addr);
void __tsan_release(void *addr);
void __tsan_ignore_thread_begin();
void __tsan_ignore_thread_end();
}
#endif

namespace glimpsehold::ThreadHandOff {

inline void release([[maybe_unused]] const void *token)
{
#if defined(GLIMPSEHOLD_THREAD_SANITIZER)
    __tsan_release(const_cast<void *>(token));
#endif
}

inline void acquire([[maybe_unused]] const void *token)
{
#if defined(GLIMPSEHOLD_THREAD_SANITIZER)
    __tsan_acquire(const_cast<void *>(token));
#endif
}

/// Hands a job to Qt, which stores and queues it for a worker: releases
/// `token`, then hides from the sanitizer what this thread writes while the
/// submission runs (the job's storage, which the worker reads before it can
/// acquire anything). The job acquires `token` first.
template <typename Submit>
decltype(auto) submit(const void *token, Submit &&submitting)
{
    release(token);
#if defined(GLIMPSEHOLD_THREAD_SANITIZER)
    struct Hidden {
        Hidden() { __tsan_ignore_thread_begin(); }
        ~Hidden() { __tsan_ignore_thread_end(); }
    } hidden;
#endif
    return std::forward<Submit>(submitting)();
}

/// QThreadPool::start, the hand-over named both ways: the job sees what this
/// thread did before, and waitForDone(pool) below sees what the job did.
/// `job` must not throw.
inline void start(QThreadPool &pool, std::function<void()> job)
{
    const void *token = &pool;
    auto handed = [token, job = std::move(job)] {
        acquire(token);
        job();
        release(token);
    };
    submit(token, [&pool, &handed] { pool.start(std::move(handed)); });
}

/// QThreadPool::waitForDone, then everything its jobs started with start()
/// did is seen here.
inline void waitForDone(QThreadPool &pool)
{
    pool.waitForDone();
    acquire(&pool);
}

} // namespace glimpsehold::ThreadHandOff
