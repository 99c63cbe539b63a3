#include "services/tray/TrayController.h"

#include "models/UserFacingError.h"
#include "services/library/LibraryModel.h"
#include "services/tray/TrayLog.h"

namespace glimpsehold {

QList<QUuid> TrayController::inboxOrder() const
{
    return library().inboxIDs();
}

QList<QUuid> TrayController::qualifying(const std::optional<QList<QUuid>> &ids) const
{
    // Captures saved or removed since the user acted drop out here.
    QList<QUuid> captures = ids ? *ids : m_selection.ordered(inboxOrder());
    captures.removeIf([this](const QUuid &id) { return !library().isInInbox(id); });
    return captures;
}

void TrayController::click(const QUuid &id, TraySelection::Modifier modifier)
{
    TraySelection selection = m_selection;
    selection.click(id, modifier, inboxOrder());
    setSelection(selection);
}

void TrayController::clearSelection()
{
    if (m_saveSession)
        m_saveSession->setFocusResetRequest(m_saveSession->focusResetRequest() + 1);
    setSelection({});
}

void TrayController::pruneSelection()
{
    if (m_saveSession && m_saveSession->activeIDs().isEmpty() && !m_saveSession->isSaving()
        && !m_saveSession->didSave())
        closeSaveSession();
    const QList<QUuid> order = inboxOrder();
    TraySelection selection = m_selection;
    selection.prune(QSet<QUuid>(order.cbegin(), order.cend()));
    setSelection(selection);

    const bool wasPending = !m_pendingTrashIDs.isEmpty();
    setPendingTrashIDs(qualifying(m_pendingTrashIDs));
    if (wasPending && m_pendingTrashIDs.isEmpty())
        scheduleCollapse();
}

void TrayController::moveToTrash(const std::optional<QList<QUuid>> &ids)
{
    const QList<QUuid> captures = qualifying(ids);
    if (captures.isEmpty())
        return;
    // Nothing goes to the Trash before the user confirms in the footer.
    setPendingTrashIDs(captures);
    setExpanded();
}

void TrayController::moveAllToTrash()
{
    moveToTrash(inboxOrder());
}

void TrayController::cancelPendingTrash()
{
    setPendingTrashIDs({});
    scheduleCollapse();
}

void TrayController::confirmPendingTrash()
{
    const QList<QUuid> captures = qualifying(m_pendingTrashIDs);
    if (captures.isEmpty()) {
        setPendingTrashIDs({});
        return; // saved or removed elsewhere meanwhile: the tray stays as it is
    }
    // The tray holds still while the files go, and refits once, to the Inbox
    // without them and the message: the pointer that confirmed is judged
    // against that frame, not against the shorter ones of the steps between.
    interactionChanged(true);
    setPendingTrashIDs({});
    performTrash(captures);
}

QCoro::Task<> TrayController::performTrash(QList<QUuid> ids)
{
    const QPointer<TrayController> alive(this);
    LibraryModel::TrashOutcome outcome;
    QString refusal;
    try {
        outcome = co_await library().moveToTrash(ids, LibraryModel::RemovalReason::user);
    } catch (const UserFacingError &error) {
        refusal = error.message();
    } catch (const std::exception &bug) {
        qCCritical(trayLog) << "moving captures to the Trash failed unexpectedly:" << bug.what();
        refusal = QString::fromUtf8(bug.what());
    }
    if (!alive)
        co_return; // the tray went while the files were moved
    if (!refusal.isEmpty()) {
        flash(refusal);
    } else {
        pruneSelection();
        flash(outcome.failures.isEmpty() ? u"Moved %1 to the Trash."_qs.arg(outcome.removed.size())
                                         : outcome.failures.first());
    }
    holdForAnswer();
    interactionChanged(false); // refits, and closes the tray when nothing else holds it open
}

bool TrayController::escape()
{
    if (m_saveSession) {
        cancelInlineSave(); // ignored while saving or choosing a folder, but the key is still taken
        return true;
    }
    if (!m_pendingTrashIDs.isEmpty()) {
        cancelPendingTrash();
        return true;
    }
    if (!m_selection.ordered(inboxOrder()).isEmpty()) {
        clearSelection();
        return true;
    }
    return false;
}

void TrayController::flash(const QString &text)
{
    setMessage(text);
    m_messageTask.startAfter(messageDuration, [this] { setMessage(std::nullopt); });
}

QCoro::Task<> TrayController::undoLastRemoval()
{
    const QPointer<TrayController> alive(this);
    std::optional<QString> said;
    try {
        // A click as the undo window ends finds nothing left to restore: nothing to announce.
        if (co_await library().undoLastRemoval())
            said = u"Screenshots restored."_qs;
    } catch (const UserFacingError &error) {
        said = error.message();
    } catch (const std::exception &bug) {
        qCCritical(trayLog) << "undoing a removal failed unexpectedly:" << bug.what();
        said = QString::fromUtf8(bug.what());
    }
    if (alive && said)
        flash(*said);
}

QStringList TrayController::dragURLs(const QUuid &id)
{
    QStringList copies;
    for (const QUuid &dragged : m_selection.dragItems(id, inboxOrder())) {
        const std::optional<ScreenshotRecord> record = library().record(dragged);
        if (!record)
            continue;
        // Other programs get copies named for the user; the library's own files stay ours.
        const QString name = library().displayName(*record);
        try {
            copies.append(m_services.staging.stage(library().originalURL(*record), name));
        } catch (const std::exception &failure) {
            qCWarning(trayLog) << "staging a dragged capture failed:" << failure.what();
            flash(u"Couldn’t prepare “"_qs + name + u"” for dragging."_qs);
        }
    }
    return copies;
}

QCoro::Task<int> TrayController::importDropped(QStringList paths)
{
    // The tray's own drag-outs coming back are no new images.
    QStringList files = std::move(paths);
    files.removeIf([this](const QString &path) { return m_services.staging.contains(path); });
    if (files.isEmpty())
        co_return 0;
    const QPointer<TrayController> alive(this);
    const QList<ScreenshotRecord> added = co_await library().importImages(files);
    if (!alive)
        co_return int(added.size()); // the tray went while the files were copied
    setDropFeedback(TrayDropFeedback{int(added.size()), int(files.size() - added.size())});
    m_dropFeedbackTask.startAfter(dropFeedbackDuration, [this] { setDropFeedback(std::nullopt); });
    if (!added.isEmpty()) {
        TraySelection selection = m_selection;
        selection.click(added.first().id, TraySelection::Modifier::none, inboxOrder());
        setSelection(selection);
    }
    co_return int(added.size());
}

} // namespace glimpsehold
