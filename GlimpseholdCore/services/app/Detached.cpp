/*
 * Creates three thread pools, each on first use and then shared. Two have a single thread, so
 * their works run one after another. None is deleted, so no pool destructor waits for running work
 * at exit.
 */
#include "services/app/Detached.h"

#include <QThread>

namespace glimpsehold {

QThreadPool *WorkPools::userInitiated()
{
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        // At least two, so one long work cannot hold up the rest on a single-core machine.
        p->setMaxThreadCount(std::max(2, QThread::idealThreadCount()));
        return p;
    }();
    return pool;
}

QThreadPool *WorkPools::utility()
{
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(1);
        return p;
    }();
    return pool;
}

QThreadPool *WorkPools::background()
{
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(1);
        p->setThreadPriority(QThread::IdlePriority);
        return p;
    }();
    return pool;
}

} // namespace glimpsehold
