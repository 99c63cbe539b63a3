#include "services/library/FinderReconciliation.h"

#include <utility>

namespace glimpsehold {

FinderReconciliation::FinderReconciliation(std::function<void()> reconcile, Clock &clock)
    : m_reconcile(std::move(reconcile)), m_afterPaint(clock)
{
}

void FinderReconciliation::launched()
{
    reconcile();
}

void FinderReconciliation::applicationActiveChanged(bool active)
{
    const bool becameActive = active && !m_appActive;
    m_appActive = active;
    // Files may have been moved or deleted while another app was in front.
    // A closed window relies on the folder watcher.
    if (!becameActive || !m_windowShown)
        return;
    if (m_painted)
        reconcile();
    else
        m_waitsForPaint = true;
}

void FinderReconciliation::windowShownChanged(bool shown)
{
    m_windowShown = shown;
}

void FinderReconciliation::windowPainted()
{
    m_painted = true;
    // On the next turn: the drawing reaches the screen before the look begins.
    if (std::exchange(m_waitsForPaint, false))
        m_afterPaint.startAfter(Duration::zero(), [this] { reconcile(); });
}

void FinderReconciliation::reconcile()
{
    // One look stands in for any that waits.
    m_waitsForPaint = false;
    m_afterPaint.cancel();
    m_reconcile();
}

} // namespace glimpsehold
