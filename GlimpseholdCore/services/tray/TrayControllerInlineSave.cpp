#include "services/tray/TrayController.h"

#include "models/FolderChooserStart.h"
#include "models/GlimpseholdError.h"
#include "services/library/LibraryModel.h"
#include "services/tray/TrayLog.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace glimpsehold {

void TrayController::nameAndSave(const std::optional<QList<QUuid>> &ids)
{
    if (m_saveSession)
        return; // one form at a time, even for other captures
    const QList<QUuid> captures = qualifying(ids);
    if (captures.isEmpty())
        return;
    setPendingTrashIDs({}); // the trash confirmation gives way to the form
    setSaveSession(QSharedPointer<TraySaveSession>::create(captures, library(), m_services.clock));
    if (!m_isVisible)
        show();
    setExpanded();
    refreshContentLayout(); // to the form's height
    panel().requestKeyboard(TrayKeyboardRequest::take);
}

void TrayController::cancelInlineSave()
{
    const QSharedPointer<TraySaveSession> session = m_saveSession;
    if (!session || session->isSaving() || session->isChoosingFolder() || session->didSave())
        return;
    flushClosingDraft(*session);
    finishInlineSave();
}

void TrayController::finishInlineSave()
{
    closeSaveSession();
    pruneSelection();
    refreshContentLayout();
    scheduleCollapse();
}

void TrayController::closeSaveSession()
{
    setSaveSession(nullptr);
    panel().requestKeyboard(TrayKeyboardRequest::giveBack);
}

void TrayController::flushClosingDraft(TraySaveSession &session)
{
    if (const std::optional<QString> failure = session.flushDraft())
        library().setPresentedError(PresentableError(u"Draft Not Saved"_qs, *failure));
}

void TrayController::chooseInlineSaveFolder(bool thenSave)
{
    const QSharedPointer<TraySaveSession> session = m_saveSession;
    if (!session || session->isSaving() || session->isChoosingFolder())
        return;
    session->setIsChoosingFolder(true);
    // Never the folder the app was started from: the same start as the
    // naming window's chooser.
    const QString start = FolderChooserStart::folder(
        {session->destinationURL(), library().folderPreferences().lastDestinationPath,
         QStandardPaths::writableLocation(QStandardPaths::PicturesLocation), QDir::homePath()},
        [](const QString &path) { return QFileInfo(path).isDir(); });
    panel().chooseSaveFolder(start, [tray = QPointer(this), weakSession = session.toWeakRef(),
                                                         thenSave](const std::optional<QString> &folder) {
        const QSharedPointer<TraySaveSession> answered = weakSession.toStrongRef();
        // A chooser that ends after the form closed or was replaced changes nothing.
        if (!tray || !answered || tray->m_saveSession != answered)
            return;
        answered->setIsChoosingFolder(false);
        if (!folder)
            return;
        answered->chooseDestination(*folder);
        tray->panel().requestKeyboard(TrayKeyboardRequest::take); // the chooser took the keyboard
        if (thenSave)
            tray->saveInline();
    });
}

void TrayController::saveInline()
{
    const QSharedPointer<TraySaveSession> session = m_saveSession;
    if (!session || !session->canSave())
        return;
    if (!session->destinationURL()) {
        chooseInlineSaveFolder(true); // saving starts once a folder is chosen
        return;
    }
    if (m_isSaveRunning)
        return;
    m_isSaveRunning = true;
    runInlineSave(this, session);
}

// Never cancelled: the save runs to its end even when the tray is hidden or
// gone meanwhile. It holds the form strongly and the tray weakly, and looks
// again at both after every wait.
QCoro::Task<> TrayController::runInlineSave(QPointer<TrayController> tray, QSharedPointer<TraySaveSession> session)
{
    try {
        Clock &clock = tray->m_services.clock;
        const bool saved = co_await session->save();
        if (!tray)
            co_return;
        if (saved) {
            co_await clock.sleep(savedFormDuration); // the success card stays that long
            if (!tray)
                co_return;
        }
        tray->m_isSaveRunning = false;
        if (tray->m_saveSession != session)
            co_return; // hidden, or the form was dropped meanwhile
        // A failure keeps the form open with its error for another try,
        // unless nothing is left to save.
        if (saved || session->activeIDs().isEmpty())
            tray->finishInlineSave();
    } catch (const std::exception &bug) { // nobody awaits this task: say what escaped
        qCCritical(trayLog) << "the inline save failed unexpectedly:" << bug.what();
        if (tray)
            tray->m_isSaveRunning = false; // a later Save may try again
    }
}

} // namespace glimpsehold
