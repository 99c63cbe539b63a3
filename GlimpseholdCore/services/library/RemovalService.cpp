// Removal, staging in "Trashing" and undo. A removal takes records out of the
// document at once but only stages their library copies; the copies reach the
// Trash when the undo window ends or at quit. A removal made while another
// can still be undone joins it: one undo puts both back.
//
// Every step is ordered so that a crash at any point leaves the state before
// or the state after, once the next launch has run recoverInterruptedTrash():
// - a removal stages copies (and marks a saved file before sending it to the
//   Trash), then writes the document. Until that write the record is still
//   in the document, so the launch puts its copy back and writes a marked
//   saved file again; after it, the launch finishes the removal.
// - an undo writes the document first, then puts the copies back and writes
//   the saved files again. Until that write the removal stands; after it, the
//   launch puts back what the undo had not.
//
// The file work (staging, the Trash, the document) runs off the GUI thread,
// in order, on the model's one file-work thread; removals and undos take
// turns, so each sees the state the one before left. What the GUI thread
// decides (which records, which saved files) it decides before handing over.

#include "services/library/RemovalService.h"

#include "models/AssignIfChanged.h"
#include "models/DefaultNames.h"
#include "models/FilenameRules.h"
#include "models/PathNames.h"
#include "platform/files/FileBookmark.h"
#include "platform/files/FileTrasher.h"
#include "platform/files/SystemErrors.h"
#include "platform/files/TrashLocations.h"
#include "platform/files/TrashedFiles.h"
#include "platform/files/VolumeRule.h"
#include "services/app/Detached.h"
#include "platform/time/Clock.h"
#include "services/library/BusyRecords.h"
#include "services/library/ExportLocator.h"
#include "services/library/ExportService.h"
#include "services/library/IDClaim.h"
#include "services/library/LibraryFiles.h"
#include "services/library/LibraryRecords.h"
#include "services/library/SavedFileCheck.h"
#include "services/library/SerialFileWork.h"
#include "services/library/StagingFolder.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QTimeZone>

#include <algorithm>

#include <unistd.h>

namespace glimpsehold {

namespace {

/// The staged copy's readable name: what the user later finds in the Trash.
QString stagedStem(const ScreenshotRecord &record)
{
    try {
        return FilenameRules::validatedStem(record.name);
    } catch (const GlimpseholdError &) {
        // An unnamed capture.
        return DefaultNames::screenshot(record.createdAt, QTimeZone::systemTimeZone());
    }
}

QString stagedExtension(const ScreenshotRecord &record)
{
    const QString base = PathNames::baseName(record.storedFilename);
    return base.size() < record.storedFilename.size() ? record.storedFilename.mid(base.size() + 1) : u"png"_qs;
}

bool exists(const QString &path)
{
    return QFileInfo::exists(path);
}

/// One record of a removal, as the GUI thread hands it to the file work.
struct RemovalStep {
    ScreenshotRecord record;
    QString original;                        // its library copy
    QString stem;                            // of the staged copy's readable name
    QString stagedName;                      // stem and extension
    std::optional<ExportInfo> savedFileToTrash; // while it is still the file the record saved
};

/// What the file work of a removal did.
struct StagedRemoval {
    QList<ScreenshotRecord> removed;
    QHash<QUuid, QString> staged;
    QList<QUuid> trashedSavedFiles;
    QStringList failures;
};

/// Moves the record's library copy into its own folder in "Trashing" under a
/// readable name and returns where it lies. Throws trashFailed.
QString stageLibraryCopy(StagingFolder &staging, const RemovalStep &step)
{
    QString staged;
    if (const int error = staging.stage(step.record.id, step.original, step.stagedName, staged); error != 0)
        throw GlimpseholdError::trashFailed(step.stem, SystemErrors::sentence(error));
    return staged;
}

/// Off the GUI thread: stages each record's copy and sends its saved file to
/// the Trash; a record whose step fails stays, with its copy put back.
StagedRemoval stageForRemoval(const QList<RemovalStep> &steps, StagingFolder staging, FileTrasher &trasher)
{
    StagedRemoval result;
    for (const RemovalStep &step : steps) {
        // Only the very file this record saved goes to the Trash; whatever
        // else the user put at that path since is theirs and stays.
        const bool trashesSavedFile = step.savedFileToTrash && exists(step.savedFileToTrash->filePath)
            && SavedFileCheck::isStillSavedFile(*step.savedFileToTrash, step.original);

        std::optional<QString> stagedCopy;
        if (exists(step.original)) {
            try {
                stagedCopy = stageLibraryCopy(staging, step);
            } catch (const GlimpseholdError &error) {
                result.failures << error.message();
                continue;
            }
        }
        if (trashesSavedFile) {
            const QString &savedFile = step.savedFileToTrash->filePath;
            try {
                // Marked first: a crash before the document is written leaves a
                // record whose saved file the next launch must write again. The
                // mark tells the file, so an undo can take it back out of the Trash.
                const auto fingerprint = TrashedFiles::Fingerprint::of(savedFile);
                if (const int error = staging.mark(step.record.id, fingerprint ? fingerprint->encoded() : QByteArray());
                    error != 0)
                    throw std::runtime_error(SystemErrors::sentence(error).toStdString());
                trasher.trash(savedFile);
                result.trashedSavedFiles << step.record.id;
            } catch (const std::exception &error) {
                staging.unmark(step.record.id);
                if (stagedCopy)
                    staging.unstage(*stagedCopy, step.original);
                result.failures << GlimpseholdError::trashFailed(PathNames::lastComponent(savedFile),
                                                                 QString::fromUtf8(error.what()))
                                       .message();
                continue;
            }
        }
        result.removed << step.record;
        if (stagedCopy)
            result.staged.insert(step.record.id, *stagedCopy);
    }
    return result;
}

/// Off the GUI thread: settles the marks of a removal that stands for good and
/// sends its staged copies to the Trash.
void trashStagedCopies(const QList<QUuid> &trashedSavedFiles, const QHash<QUuid, QString> &staged,
                       StagingFolder staging, FileTrasher &trasher)
{
    for (const QUuid &id : trashedSavedFiles)
        staging.unmark(id);
    for (auto copy = staged.cbegin(); copy != staged.cend(); ++copy) {
        try {
            trasher.trash(copy.value());
        } catch (const std::exception &) {
            continue; // stays in "Trashing" for the next launch
        }
        // The Trash does not say where the copy went; the folder is empty
        // once it is gone, and a failed removal leaves it for the next launch.
        staging.removeIfEmpty(QFileInfo(copy.value()).path());
    }
}

} // namespace

RemovalService::RemovalService(LibraryRecords &records, BusyRecords &busy, const LibraryFiles &files,
                               ExportService &exports, std::shared_ptr<FileTrasher> trasher, SerialFileWork &fileWork,
                               Clock &clock, SyncsDeletions syncsDeletions)
    : m_records(records),
      m_busy(busy),
      m_files(files),
      m_exports(exports),
      m_trasher(std::move(trasher)),
      m_fileWork(fileWork),
      m_clock(clock),
      m_syncsDeletions(std::move(syncsDeletions))
{
}

void RemovalService::setLastRemoval(std::optional<RemovalBatch> batch)
{
    if (assignIfChanged(m_lastRemoval, std::move(batch)))
        emit lastRemovalChanged();
}

RemovalService::SavedFileState RemovalService::savedFileAfterACrash(const ScreenshotRecord &record) const
{
    if (!record.exportInfo)
        return SavedFileState::there; // nothing to write
    const ExportInfo &saved = *record.exportInfo;
    const QString original = m_files.directory.originalURL(record);
    if (!QFileInfo(saved.filePath).isFile())
        return SavedFileState::gone;
    if (SavedFileCheck::isStillSavedFile(saved, original))
        return SavedFileState::there;
    // The very bytes the record's image gives: our own write, before its bookmark was noted.
    if (SavedFileCheck::holdsPngOf(saved.filePath, original))
        return SavedFileState::writtenAgain;
    return SavedFileState::gone; // someone else's file stands there: ours is written under a free name
}

StagingFolder RemovalService::staging() const
{
    return StagingFolder(m_files.directory.trashing(), *m_files.calls);
}

QCoro::Task<RemovalService::TrashOutcome> RemovalService::moveToTrash(QList<QUuid> ids, RemovalReason reason)
{
    m_records.requireWritable();
    // Busy until removed: a reconciliation meanwhile leaves them to this removal.
    std::list<IDClaim> removing = m_busy.claimAll(ids);
    const SerialFileWork::Turn turn = co_await m_fileWork.takeTurn(*this);
    m_records.requireWritable();

    // An id given twice counts once: a batch holds each record once.
    QList<RemovalStep> steps;
    QSet<QUuid> seen;
    for (const QUuid &id : std::as_const(ids)) {
        if (seen.contains(id))
            continue;
        seen.insert(id);
        if (std::optional<ScreenshotRecord> found = m_records.record(id)) {
            const QString stem = stagedStem(*found);
            std::optional<ExportInfo> savedFile;
            if (reason == RemovalReason::user && m_syncsDeletions())
                savedFile = found->exportInfo;
            steps << RemovalStep{*found, m_files.directory.originalURL(*found), stem,
                                 stem + u'.' + stagedExtension(*found), savedFile};
        }
    }
    if (steps.isEmpty())
        co_return TrashOutcome{};

    auto stage = [steps, staging = staging(), trasher = m_trasher] {
        return stageForRemoval(steps, staging, *trasher);
    };
    StagedRemoval done = co_await m_fileWork.run(*this, std::move(stage));
    if (done.removed.isEmpty())
        co_return TrashOutcome{{}, done.failures};

    QSet<QUuid> removedIDs;
    QList<QUuid> removedOrder;
    for (const ScreenshotRecord &record : std::as_const(done.removed)) {
        removedIDs.insert(record.id);
        removedOrder << record.id;
    }
    // The records as they are now: other work ran during the staging.
    for (ScreenshotRecord &removed : done.removed) {
        if (std::optional<ScreenshotRecord> now = m_records.record(removed.id))
            removed = std::move(*now);
    }
    auto without = [removedIDs](const QList<ScreenshotRecord> &records) {
        QList<ScreenshotRecord> next;
        next.reserve(records.size());
        for (const ScreenshotRecord &record : records) {
            if (!removedIDs.contains(record.id))
                next << record;
        }
        return next;
    };

    std::exception_ptr writeFailure;
    try {
        QCoro::Task<> write = m_records.commitDetached(std::move(without));
        co_await std::move(write);
    } catch (const GlimpseholdError &) {
        writeFailure = std::current_exception();
    }
    if (writeFailure) {
        // The rollback claims the records whose saved files it writes again
        // for itself: they stay busy after this removal has ended.
        removing.clear();
        QCoro::Task<> rollBack = rollBackRemoval(done.removed, done.staged, done.trashedSavedFiles);
        co_await std::move(rollBack);
        std::rethrow_exception(writeFailure);
    }

    m_exports.forgetPendingExports(removedIDs);
    // One removal is one undo: what is removed while a removal can still be
    // undone joins it (a `mv` of several files may be heard in two batches),
    // and the window starts again, so each record gets its full window.
    PendingRemoval pending = m_pendingRemoval ? std::move(*m_pendingRemoval)
                                              : PendingRemoval{RemovalBatch{QUuid::createUuid(), {}, reason, {}}, {}, {}};
    m_pendingRemoval.reset();
    pending.batch.records += done.removed;
    pending.batch.trashedSavedFiles += done.trashedSavedFiles;
    pending.staged.insert(done.staged);
    if (reason == RemovalReason::deletedInFinder)
        pending.deletedInFinder += removedOrder;
    // Worded as the user's removal once both kinds are in it.
    if (pending.batch.reason != reason)
        pending.batch.reason = RemovalReason::user;
    m_pendingRemoval = std::move(pending);
    setLastRemoval(m_pendingRemoval->batch);
    startUndoWindow();
    emit filesChanged(removedOrder);
    co_return TrashOutcome{removedOrder, done.failures};
}

QCoro::Task<QList<QUuid>> RemovalService::removeDeletedInFileManager(QList<QUuid> ids)
{
    QCoro::Task<TrashOutcome> removal = moveToTrash(std::move(ids), RemovalReason::deletedInFinder);
    const TrashOutcome outcome = co_await std::move(removal);
    co_return outcome.removed;
}

QCoro::Task<> RemovalService::rollBackRemoval(QList<ScreenshotRecord> removed, QHash<QUuid, QString> staged,
                                            QList<QUuid> trashedSavedFiles)
{
    // The records stay, so their trashed saved files are written again;
    // busy until then, or a watcher batch would remove them as deleted.
    std::list<IDClaim> busy = m_busy.claimAll(trashedSavedFiles);
    QCoro::Task<> putBack = putBackStagedCopies(std::move(removed), std::move(staged));
    co_await std::move(putBack);
    rewriteSavedFiles(trashedSavedFiles, std::move(busy));
}

QCoro::Task<> RemovalService::putBackStagedCopies(QList<ScreenshotRecord> records, QHash<QUuid, QString> staged)
{
    QList<std::pair<QString, QString>> copies;
    for (const ScreenshotRecord &record : std::as_const(records)) {
        if (const auto copy = staged.constFind(record.id); copy != staged.cend())
            copies.append({*copy, m_files.directory.originalURL(record)});
    }
    auto unstage = [copies, staging = staging()]() mutable {
        for (const auto &[stagedCopy, original] : std::as_const(copies))
            staging.unstage(stagedCopy, original);
    };
    co_await m_fileWork.run(*this, std::move(unstage));
}

void RemovalService::startUndoWindow()
{
    const quint64 window = ++m_windowsStarted;
    m_pendingRemoval->window = window;
    // Never cancelled: a window that ends after its batch was undone,
    // finalized or joined by a later removal (which started a window of its
    // own) finds another window, or none, and does nothing.
    m_clock.schedule(LibraryModel::undoWindow, [removal = QPointer<RemovalService>(this), window] {
        if (removal && removal->m_pendingRemoval && removal->m_pendingRemoval->window == window)
            removal->finalizePendingRemoval();
    });
}

void RemovalService::finalizePendingRemoval()
{
    if (!m_pendingRemoval)
        return;
    const PendingRemoval pending = std::move(*m_pendingRemoval);
    m_pendingRemoval.reset();
    if (m_lastRemoval && m_lastRemoval->id == pending.batch.id)
        setLastRemoval(std::nullopt);

    // The removal stands for good: its trashed saved files are settled and
    // its copies go to the Trash, after any file work queued before.
    auto trash = [trashed = pending.batch.trashedSavedFiles, staged = pending.staged, staging = staging(),
                  trasher = m_trasher] { trashStagedCopies(trashed, staged, staging, *trasher); };
    m_fileWork.start(std::move(trash));
}

void RemovalService::finalizePendingRemovalOnQuit(QCoreApplication &application)
{
    QObject::connect(&application, &QCoreApplication::aboutToQuit, this, [this] {
        finalizePendingRemoval();
        // No later turn of the event loop: the file work ends before the process does.
        waitForFileWork();
    });
}

void RemovalService::waitForFileWork()
{
    m_fileWork.waitForDone();
}

QCoro::Task<bool> RemovalService::undoLastRemoval()
{
    // The batch the caller saw, with what joined it meanwhile; not one that a
    // removal makes after the window ended.
    if (!m_pendingRemoval)
        co_return false;
    const QUuid batchID = m_pendingRemoval->batch.id;
    SerialFileWork::Turn turn = co_await m_fileWork.takeTurn(*this);
    if (!m_pendingRemoval || m_pendingRemoval->batch.id != batchID)
        co_return false;
    // Taken at once, so the window ending during the write finds nothing to finalize.
    PendingRemoval pending = std::move(*m_pendingRemoval);
    m_pendingRemoval.reset();
    setLastRemoval(std::nullopt);
    const RemovalBatch &batch = pending.batch;

    // Back at the end, those not in the library already.
    auto returning = [removed = batch.records](const QList<ScreenshotRecord> &records) {
        QSet<QUuid> present;
        present.reserve(records.size());
        for (const ScreenshotRecord &record : records)
            present.insert(record.id);
        QList<ScreenshotRecord> next;
        next.reserve(records.size() + removed.size());
        next << records;
        for (const ScreenshotRecord &record : removed) {
            if (!present.contains(record.id))
                next << record;
        }
        return next;
    };

    // Busy from before the records return until each saved file is written
    // again: our own writes wake the watcher, and a record whose file is
    // still missing then must not be removed as deleted.
    std::list<IDClaim> busy = m_busy.claimAll(batch.trashedSavedFiles);
    // The document first: until it is written the removal stands whole;
    // once it is, the records are back with their names and saved files,
    // and the copies follow.
    try {
        QCoro::Task<> write = m_records.commitDetached(std::move(returning));
        co_await std::move(write);
    } catch (...) {
        // Pending again, with a window of its own: the user may try again.
        m_pendingRemoval = std::move(pending);
        setLastRemoval(m_pendingRemoval->batch);
        startUndoWindow();
        throw;
    }

    // Their saved files are still gone: what removed them must not remove them again.
    QList<ScreenshotRecord> keptAfterDeletion;
    for (const ScreenshotRecord &record : batch.records) {
        if (pending.deletedInFinder.contains(record.id))
            keptAfterDeletion << record;
    }
    if (!keptAfterDeletion.isEmpty())
        emit deletionsUndone(keptAfterDeletion);
    QCoro::Task<> putBack = putBackStagedCopies(batch.records, pending.staged);
    co_await std::move(putBack);
    turn.end(); // the saved files are busy on their own: a removal may go on

    QCoro::Task<> rewrite = rewriteSavedFiles(batch.trashedSavedFiles, std::move(busy));
    co_await std::move(rewrite);
    QList<QUuid> restored;
    for (const ScreenshotRecord &record : batch.records)
        restored << record.id;
    emit filesChanged(restored);
    co_return true;
}

QCoro::Task<> RemovalService::rewriteSavedFiles(QList<QUuid> ids, std::list<IDClaim> busy)
{
    for (const QUuid &id : std::as_const(ids)) {
        try {
            // The file the removal sent to the Trash comes back when it is
            // there as it went and its path is free; otherwise whatever stands
            // at the path is someone else's, and ours is written under a free name.
            QCoro::Task<bool> putBack = putSavedFileBack(id);
            const bool isBack = co_await std::move(putBack);
            if (!isBack) {
                QCoro::Task<QString> write = m_exports.writeSavedFileAgain(id);
                co_await std::move(write);
            }
        } catch (const std::exception &) {
            // The record stays, listed as missing its saved file.
        }
        staging().unmark(id);
        if (!busy.empty())
            busy.pop_front();
    }
}

QCoro::Task<bool> RemovalService::putSavedFileBack(QUuid id)
{
    const std::optional<ScreenshotRecord> found = m_records.record(id);
    if (!found || !found->exportInfo || m_exports.isRestoring(id) || m_records.isReadOnly())
        co_return false;
    const std::optional<QByteArray> note = staging().markNote(id);
    const std::optional<TrashedFiles::Fingerprint> fingerprint =
        note ? TrashedFiles::Fingerprint::decoded(*note) : std::nullopt;
    const ExportInfo saved = *found->exportInfo;
    const MountTable::Snapshot mounts = m_files.mounts->current();
    // Under an empty mount point the folders would be made on the system disk.
    if (!fingerprint || !VolumeRule::isConnected(saved.folderPath, mounts))
        co_return false;
    const std::optional<MountTable::Mount> mount = VolumeRule::mountHolding(saved.folderPath, mounts);
    const QList<TrashedFiles::Folder> trashes = TrashedFiles::foldersFor(
        mount ? mount->mountPath : QString(), TrashLocations::homeTrash(), uint(::getuid()));

    m_exports.setRestoring(id, true);
    auto putBack = [trashes, path = saved.filePath, fingerprint = *fingerprint, files = m_files.calls] {
        const auto deadline = std::chrono::steady_clock::now() + ExportLocator::searchTime;
        const std::optional<TrashedFiles::Item> item = TrashedFiles::find(trashes, path, fingerprint, deadline);
        return item && TrashedFiles::putBack(*item, *files) == TrashedFiles::PutBack::done;
    };
    // Beside the writes of saved files, off the removal's own thread: it touches nothing in "Trashing".
    const bool isBack = co_await detached(*this, WorkPools::userInitiated(), std::move(putBack));
    m_exports.setRestoring(id, false);
    if (isBack)
        emit filesChanged({id}); // the same file at the same path: its record and bookmark stand
    co_return isBack;
}

QList<QUuid> RemovalService::recoverInterruptedTrash()
{
    if (m_records.isReadOnly())
        return {};
    StagingFolder staging = this->staging();
    QList<QUuid> rewrites;
    QList<StagingFolder::Leftover> repointed;
    for (const StagingFolder::Leftover &leftover : staging.leftovers()) {
        if (const std::optional<ScreenshotRecord> kept = m_records.record(leftover.id)) {
            // The removal never reached the document, or an undo did: the copy goes back.
            if (leftover.copy)
                staging.unstage(*leftover.copy, m_files.directory.originalURL(*kept));
            if (leftover.marked) {
                // Its saved file went to the Trash: written again, unless it is
                // there (it never left, or it was written again before the crash).
                switch (savedFileAfterACrash(*kept)) {
                case SavedFileState::there:
                    staging.unmark(leftover.folder);
                    break;
                case SavedFileState::writtenAgain:
                    repointed << leftover;
                    break;
                case SavedFileState::gone:
                    rewrites << leftover.id;
                    break;
                }
            }
        } else {
            // The removal was completed: the copy goes to the Trash.
            if (leftover.copy) {
                try {
                    m_trasher->trash(*leftover.copy);
                } catch (const std::exception &) {
                    // tried again at the next launch
                }
            }
            staging.unmark(leftover.folder);
        }
        staging.removeIfEmpty(leftover.folder);
    }
    // A file written again whose new bookmark never reached the document.
    // (Copied only then: a copy of a large library costs more than the launch's other repairs.)
    if (!repointed.isEmpty()) {
        QList<ScreenshotRecord> next = m_records.records();
        for (const StagingFolder::Leftover &leftover : std::as_const(repointed)) {
            ScreenshotRecord &record = next[m_records.position(leftover.id).value_or(0)];
            record.exportInfo->bookmark = FileBookmark::create(record.exportInfo->filePath);
        }
        try {
            m_records.commit(std::move(next));
            for (const StagingFolder::Leftover &leftover : std::as_const(repointed))
                staging.unmark(leftover.folder);
        } catch (const GlimpseholdError &) {
            // marked still: the next launch tries again
        }
    }
    staging.removeIfEmpty(); // left empty by a crash
    return rewrites;
}

} // namespace glimpsehold
