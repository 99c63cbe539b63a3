/*
 * Remembers the last application in front that was not this process, first from a look at
 * construction and then from activation signals. Both ways in filter by process ID, so
 * m_lastExternal never holds this app. Queries prefer a live look at the desktop and fall back on
 * that memory.
 */
#include "services/capture/SourceAppTracker.h"

#include "platform/desktop/RunningApplications.h"

#include <QCoreApplication>
#include <QThread>

namespace glimpsehold {

SourceAppTracker::SourceAppTracker(QObject *parent)
    : SourceAppTracker(RunningApplications::system(), qint32(QCoreApplication::applicationPid()), parent)
{
}

SourceAppTracker::SourceAppTracker(std::shared_ptr<RunningApplications> applications, qint32 ownPID, QObject *parent)
    : QObject(parent), m_applications(std::move(applications)), m_ownPID(ownPID)
{
    // Activations report only later changes, so the application already in front has to be read
    // here.
    if (auto front = m_applications->frontmost(); front && front->pid != m_ownPID)
        m_lastExternal = std::move(front);
    // Connected with this object as context: the connection ends with the tracker.
    connect(m_applications.get(), &RunningApplications::activated, this, &SourceAppTracker::applicationActivated);
}

void SourceAppTracker::applicationActivated(const RunningApplication &application)
{
    // m_lastExternal has no lock; updates must arrive on the thread the tracker lives on.
    Q_ASSERT(QThread::currentThread() == thread());
    if (application.pid != m_ownPID)
        m_lastExternal = application;
}

std::optional<SourceApp> SourceAppTracker::currentSourceApp() const
{
    if (const auto front = m_applications->frontmost(); front && front->pid != m_ownPID)
        return front->sourceApp();
    // The memory is not cleared when an application quits, so its life is checked on each query.
    if (m_lastExternal && !m_applications->isTerminated(*m_lastExternal))
        return m_lastExternal->sourceApp();
    return std::nullopt;
}

std::optional<SourceApp> SourceAppTracker::sourceApp(qint32 pid) const
{
    if (const auto application = m_applications->application(pid))
        return application->sourceApp();
    return std::nullopt;
}

} // namespace glimpsehold
