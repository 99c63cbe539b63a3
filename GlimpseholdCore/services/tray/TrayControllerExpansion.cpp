#include "services/tray/TrayController.h"

namespace glimpsehold {

// Something holds the tray open while it is pinned, the pointer or a file
// drag is over it, an interaction runs, the trash confirmation or the inline
// form is up, the menu's reveal holds it, or it answers a trash. Collapse
// happens the moment the last hold goes, never after a delay.

void TrayController::setExpanded()
{
    if (!m_isCollapsed)
        return;
    m_floatingRevealTask.cancel();
    setIsCollapsed(false);
    panel().setCollapsed(false);
    emit expanded();
    savePreferences();
}

void TrayController::scheduleCollapse()
{
    // Sampled 30 times a second: the first failing check returns.
    if (!m_isVisible || m_isCollapsed || m_isPinned || m_pointerInside || m_isDropTargeted || m_interactionCount > 0
        || !m_pendingTrashIDs.isEmpty() || m_saveSession || m_isMenuRevealHeld || m_isAnswerHeld)
        return;
    collapseNow();
}

void TrayController::collapseNow()
{
    endAnswerHold();
    setSelection({});
    setIsCollapsed(true);
    panel().setCollapsed(true);
    savePreferences();
}

void TrayController::holdForAnswer()
{
    // A trash refits the tray around fewer captures: the pointer that
    // confirmed may be outside the shorter tray, which would close before its
    // answer and Undo were ever seen.
    m_isAnswerHeld = true;
    m_answerHoldTask.startAfter(messageDuration, [this] {
        m_isAnswerHeld = false;
        scheduleCollapse();
    });
}

void TrayController::endAnswerHold()
{
    m_answerHoldTask.cancel();
    m_isAnswerHeld = false;
}

void TrayController::hoverChanged(bool inside)
{
    m_pointerInside = inside;
    if (inside) {
        // Over the tray, the pointer holds it; leaving closes it as usual.
        if (m_isAnswerHeld)
            endAnswerHold();
        if (m_isVisible && m_interactionCount == 0)
            expandForHover();
        return;
    }
    m_floatingRevealTask.cancel();
    scheduleCollapse();
}

void TrayController::expandForHover()
{
    if (m_mode != TrayMode::floating || !m_isCollapsed) {
        setExpanded();
        return;
    }
    // A closed island opens only when the pointer rests on it; a pending
    // reveal is not restarted by the next sample.
    if (m_floatingRevealTask.isActive())
        return;
    m_floatingRevealTask.startAfter(floatingRevealDelay, [this] {
        if (m_isVisible && m_pointerInside && m_interactionCount == 0)
            setExpanded();
    });
}

void TrayController::revealFromMenu()
{
    m_menuRevealTask.cancel();
    m_isMenuRevealHeld = true;
    if (!m_isVisible)
        show();
    setExpanded();
    m_menuRevealTask.startAfter(menuRevealHold, [this] {
        m_isMenuRevealHeld = false;
        scheduleCollapse();
    });
}

void TrayController::toggleCollapsed()
{
    if (m_saveSession)
        return; // the inline form keeps the tray as it is
    if (m_isCollapsed) {
        setExpanded();
        return;
    }
    // Closes even with the pointer inside, a drag over it or an interaction running.
    setPendingTrashIDs({});
    scheduleCollapse();
    setIsPinned(false);
    collapseNow();
}

void TrayController::togglePinned()
{
    setIsPinned(!m_isPinned);
    if (m_isPinned)
        setExpanded();
    else
        scheduleCollapse();
}

void TrayController::clickedOutside()
{
    if (m_saveSession)
        m_saveSession->setFocusResetRequest(m_saveSession->focusResetRequest() + 1);
    if (!m_isVisible || m_isCollapsed || m_isPinned || m_isDropTargeted || m_interactionCount > 0)
        return;
    if (m_saveSession && m_saveSession->isChoosingFolder())
        return;
    if (const QSharedPointer<TraySaveSession> session = m_saveSession) {
        // The form stays open behind the closed tray; what was typed is kept.
        session->flushDraft();
        panel().requestKeyboard(TrayKeyboardRequest::leave);
    }
    setPendingTrashIDs({});
    scheduleCollapse();
    m_pointerInside = false;
    collapseNow();
}

void TrayController::interactionChanged(bool started)
{
    m_interactionCount = std::max(0, m_interactionCount + (started ? 1 : -1));
    if (started) {
        m_floatingRevealTask.cancel();
        return;
    }
    // Refits held back during the interaction happen now.
    refreshContentLayout();
    scheduleCollapse();
}

void TrayController::islandMoveChanged(bool moving)
{
    if (m_mode != TrayMode::floating)
        return;
    if (moving) {
        interactionChanged(true);
        panel().islandMoveChanged(true);
        return;
    }
    panel().islandMoveChanged(false);
    interactionChanged(false);
}

} // namespace glimpsehold
