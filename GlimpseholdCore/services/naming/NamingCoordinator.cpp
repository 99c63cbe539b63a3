/*
 * Drives the naming window: the queue decides which record is current, load() puts that record and
 * its draft on screen, and advance() moves to the next or closes the window. Edits pass through
 * the setters, which signal real changes and hand the draft to the saver. A save runs as a
 * coroutine that may end after the window has moved on, so its end is judged against the queue's
 * current record. A draft has to be flushed before the current record changes, because the write
 * goes to whichever record is current.
 */
#include "services/naming/NamingCoordinator.h"

#include "models/AssignIfChanged.h"
#include "models/FilenameRules.h"
#include "models/PathNames.h"
#include "models/UserFacingError.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QSet>

namespace glimpsehold {

namespace {

Q_LOGGING_CATEGORY(namingLog, "local.glimpsehold.native.naming")

// What the user reads of a failure; one that is not ours is logged as well.
QString namingFailureText(const std::exception &error)
{
    if (!isUserFacing(error))
        qCCritical(namingLog) << "The naming window met an unexpected failure:" << error.what();
    return userFacingText(error);
}

} // namespace

NamingCoordinator::NamingCoordinator(LibraryModel &library, PanelFactory makePanel, Clock &clock, QObject *parent)
    : QObject(parent), m_library(library), m_makePanel(std::move(makePanel)), m_copyReset(clock),
      m_drafts(library, clock)
{
    // The write may come long after the typing, so its failure arrives as a signal and is shown in
    // the panel.
    connect(&m_drafts, &DraftSaver::failed, this, [this](const GlimpseholdError &error) {
        setPanelError(u"Your draft couldn’t be saved: "_qs + error.message());
    });
}

NamingCoordinator::~NamingCoordinator() = default;

bool NamingCoordinator::canSave() const
{
    return m_currentRecord && !m_isSaving && !m_isChoosingFolder && !FilenameRules::problemWith(m_draftName)
        && m_library.canWrite();
}

NamingPanelPresenting &NamingCoordinator::panel()
{
    // The factory must return a panel, as the result is dereferenced at once. advance() tests
    // `m_panel` itself instead, so no window is made just to be closed.
    if (!m_panel)
        m_panel = m_makePanel(*this);
    return *m_panel;
}

// --- actions

void NamingCoordinator::open(const QUuid &id)
{
    if (!m_library.isInInbox(id))
        return;
    if (m_isSaving && m_queue.current() != id) {
        // It waits behind the record being saved; an id already waiting is not added twice.
        if (!m_queue.enqueue(id)) {
            refreshDerived();
            panel().show();
            return;
        }
        // The window was closed during the save and shows nothing: this one is shown now.
        load(id);
    } else if (m_queue.current() != id) {
        // Must come before load(), which replaces the current record and the typed text that this
        // writes.
        flushDraft();
        m_queue.open(id);
        load(id);
    }
    // The record already on screen is not loaded again: what was typed stays.
    refreshDerived();
    panel().show();
    requestFocus();
}

void NamingCoordinator::recordsRemoved(const QList<QUuid> &ids)
{
    if (m_queue.remove(QSet<QUuid>(ids.cbegin(), ids.cend()))) {
        // Drops the waiting edit first, so that no draft is written for a record that is gone.
        m_drafts.discard();
        setCurrentRecord(std::nullopt);
        advance();
        return;
    }
    refreshDerived();
}

void NamingCoordinator::save()
{
    if (!m_currentRecord || !canSave())
        return;
    // changeFolder() calls save() again once a folder is chosen; if the user cancels, nothing is
    // saved.
    if (!m_destinationPath) {
        changeFolder(true);
        return;
    }
    const QString folder = *m_destinationPath;
    flushDraft();
    setIsSaving(true);
    setPanelError(std::nullopt);
    runSave(QPointer(this), m_currentRecord->id, m_draftName, folder);
}

// Static, with its arguments taken by value, because the coordinator may be destroyed while the
// export runs. `self` is used unchecked only before the co_await and has to be tested again after
// it.
QCoro::Task<> NamingCoordinator::runSave(QPointer<NamingCoordinator> self, QUuid id, QString stem, QString folder)
{
    LibraryModel &library = self->m_library;
    std::optional<QString> failure;
    try {
        QCoro::Task<QString> saving = library.exportRecord(id, std::move(stem), std::move(folder));
        co_await std::move(saving);
    } catch (const std::exception &error) {
        failure = namingFailureText(error);
    }
    if (!self)
        co_return;
    // What is on screen now decides: the user may have moved on meanwhile.
    if (failure)
        self->saveFailed(id, *failure);
    else if (self->m_queue.current() == id)
        self->advance();
    // Cleared last, so canSave() stays false while advance() swaps the records.
    self->setIsSaving(false);
}

void NamingCoordinator::saveFailed(const QUuid &id, const QString &message)
{
    // With the record still on screen the panel can show the message; otherwise the library
    // presents it under its own title.
    if (m_queue.current() == id)
        setPanelError(message);
    else
        m_library.setPresentedError(PresentableError(saveFailedTitle, message));
}

void NamingCoordinator::copyImage()
{
    if (!m_currentRecord)
        return;
    try {
        m_library.copyImage(m_currentRecord->id, *QGuiApplication::clipboard());
    } catch (const std::exception &error) {
        // Returns before the confirmation, so "Copied" never shows for a copy that threw.
        setPanelError(namingFailureText(error));
        return;
    }
    setCopyConfirmation(true);
    // Copying again restarts the time.
    m_copyReset.startAfter(copyConfirmationTime, [this] { setCopyConfirmation(false); });
}

void NamingCoordinator::changeFolder(bool thenSave)
{
    if (m_isChoosingFolder)
        return;
    setIsChoosingFolder(true);
    panel().chooseFolder(m_destinationPath, [self = QPointer(this), thenSave](const std::optional<QString> &folder) {
        if (!self)
            return;
        // Has to be cleared before save() below, since canSave() refuses while a folder is being
        // chosen.
        self->setIsChoosingFolder(false);
        if (!folder)
            return;
        self->chooseDestination(*folder);
        if (thenSave)
            self->save();
    });
}

void NamingCoordinator::chooseDestination(const QString &folder)
{
    const QString path = PathNames::standardized(folder);
    setDestinationPath(path);
    setPanelError(std::nullopt);
    // Stores the folder with the record at once, together with the name and note as typed, so
    // load() finds it when the record is opened again.
    persistDraft(LibraryModel::DraftDestination::set(path));
}

void NamingCoordinator::nameLater()
{
    // The running save moves the window on by itself when it ends.
    if (m_isSaving)
        return;
    flushDraft();
    advance();
}

void NamingCoordinator::panelWillClose()
{
    // Written while the record is still set, as persistDraft() does nothing without one. A running
    // save is not stopped: when it ends its record is no longer current, so success moves nothing
    // on and a failure goes to the library's alert.
    flushDraft();
    m_queue.deferAll();
    setCurrentRecord(std::nullopt);
    setPanelError(std::nullopt);
    refreshDerived();
}

void NamingCoordinator::persistDraft(const LibraryModel::DraftDestination &destination)
{
    if (!m_currentRecord)
        return;
    // One write now, through the saver that also writes the pauses in typing.
    m_drafts.edit(m_currentRecord->id, m_draftName, m_draftNote, destination);
    m_drafts.flush();
}

// --- flow

void NamingCoordinator::load(const QUuid &id)
{
    const std::optional<ScreenshotRecord> record = m_library.record(id);
    if (!record)
        return;
    // Keeps the setters below from scheduling a write. Without it, setDraftName() would hand the
    // saver the new record's id with the previous record's note, which is replaced only
    // afterwards.
    m_isLoadingDraft = true;
    setCurrentRecord(record);
    // An automatic name shows as an empty field: the user names it.
    setDraftName(record->hasAutomaticName() ? QString() : record->name);
    setDraftNote(record->note);
    m_isLoadingDraft = false;
    // The last folder is only shown; the record's draft keeps only a folder chosen here.
    setDestinationPath(record->draftDestinationPath ? record->draftDestinationPath
                                                    : m_library.folderPreferences().lastDestinationPath);
    setPanelError(std::nullopt);
    setCopyConfirmation(false);
}

void NamingCoordinator::flushDraft()
{
    persistDraft(LibraryModel::DraftDestination::unchanged());
}

void NamingCoordinator::scheduleDraftSave()
{
    if (m_isLoadingDraft || !m_currentRecord)
        return;
    m_drafts.edit(m_currentRecord->id, m_draftName, m_draftNote);
}

void NamingCoordinator::advance()
{
    // Ids that have left the Inbox while waiting are passed over. Callers that want the typed
    // draft kept must flush it before coming here.
    const std::optional<QUuid> next = m_queue.advance([this](const QUuid &id) { return m_library.isInInbox(id); });
    if (!next) {
        m_drafts.discard();
        setCurrentRecord(std::nullopt);
        setPanelError(std::nullopt);
        refreshDerived();
        // Silently: the queue ran out, the user did not close anything.
        if (m_panel)
            m_panel->closeSilently();
        return;
    }
    load(*next);
    refreshDerived();
    requestFocus();
}

void NamingCoordinator::requestFocus()
{
    // A counter rather than a flag, so that a repeated request is still a change the window can
    // see.
    ++m_focusRequest;
    emit focusRequestChanged();
}

// --- setters

void NamingCoordinator::setDraftName(const QString &name)
{
    // An equal name stops here, so a field that writes back the value it was just given starts no
    // new round of signals and saves.
    if (!assignIfChanged(m_draftName, name))
        return;
    emit draftNameChanged();
    scheduleDraftSave();
    refreshDerived();
}

void NamingCoordinator::setDraftNote(const QString &note)
{
    if (!assignIfChanged(m_draftNote, note))
        return;
    emit draftNoteChanged();
    // No refreshDerived() here, unlike for the name: neither canSave() nor the pending count reads
    // the note.
    scheduleDraftSave();
}

void NamingCoordinator::setCurrentRecord(std::optional<ScreenshotRecord> record)
{
    if (!assignIfChanged(m_currentRecord, std::move(record)))
        return;
    emit currentRecordChanged();
    refreshDerived();
}

void NamingCoordinator::setDestinationPath(std::optional<QString> path)
{
    if (assignIfChanged(m_destinationPath, std::move(path)))
        emit destinationPathChanged();
}

void NamingCoordinator::setIsSaving(bool saving)
{
    if (!assignIfChanged(m_isSaving, saving))
        return;
    emit isSavingChanged();
    refreshDerived();
}

void NamingCoordinator::setIsChoosingFolder(bool choosing)
{
    if (!assignIfChanged(m_isChoosingFolder, choosing))
        return;
    emit isChoosingFolderChanged();
    refreshDerived();
}

void NamingCoordinator::setPanelError(std::optional<QString> error)
{
    if (assignIfChanged(m_panelError, std::move(error)))
        emit panelErrorChanged();
}

void NamingCoordinator::setCopyConfirmation(bool shown)
{
    if (assignIfChanged(m_copyConfirmation, shown))
        emit copyConfirmationChanged();
}

void NamingCoordinator::refreshDerived()
{
    // Compares with the value last announced, so calling this too often is harmless: with 0 told
    // and one record now waiting, the first call signals 1 and a second stays silent.
    if (assignIfChanged(m_toldCanSave, canSave()))
        emit canSaveChanged();
    if (assignIfChanged(m_toldPendingCount, pendingCount()))
        emit pendingCountChanged();
}

} // namespace glimpsehold
