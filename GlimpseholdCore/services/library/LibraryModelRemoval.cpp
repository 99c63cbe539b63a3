// Removal, staging in "Trashing" and undo. A removal takes records out of the
// document at once but only stages their library copies; the copies reach the
// Trash when the undo window ends, at the next removal or at quit.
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

#include "services/library/LibraryModel.h"

#include "models/DefaultNames.h"
#include "models/FilenameRules.h"
#include "models/PathNames.h"
#include "platform/FileBookmark.h"
#include "platform/FileTrasher.h"
#include "platform/SystemErrors.h"
#include "services/library/ExportWriter.h"
#include "services/library/IDClaim.h"
#include "services/library/SavedFileCheck.h"
#include "services/library/StagingFolder.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QTimeZone>

#include <algorithm>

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

// Claimed all at once, before any of the records can be seen without its file.
std::list<IDClaim> claimBusy(QSet<QUuid> &busyIDs, const QList<QUuid> &ids)
{
    std::list<IDClaim> claims;
    for (const QUuid &id : ids)
        claims.emplace_back(busyIDs, id);
    return claims;
}

} // namespace

LibraryModel::SavedFileState LibraryModel::savedFileAfterACrash(const ScreenshotRecord &record) const
{
    if (!record.exportInfo)
        return SavedFileState::there; // nothing to write
    const ExportInfo &saved = *record.exportInfo;
    const QString original = originalURL(record);
    if (!QFileInfo(saved.filePath).isFile())
        return SavedFileState::gone;
    if (SavedFileCheck::isStillSavedFile(saved, original))
        return SavedFileState::there;
    // The very bytes the record's image gives: our own write, before its bookmark was noted.
    try {
        if (ExportWriter::sha256OfFile(saved.filePath) == ExportWriter::sha256(ExportWriter::pngData(original)))
            return SavedFileState::writtenAgain;
    } catch (const GlimpseholdError &) {
    }
    return SavedFileState::gone; // someone else's file stands there: ours is written under a free name
}

StagingFolder LibraryModel::staging() const
{
    return StagingFolder(m_directory.trashing(), *m_files);
}

LibraryModel::TrashOutcome LibraryModel::moveToTrash(const QList<QUuid> &ids, RemovalReason reason)
{
    requireWritable();
    finalizePendingRemoval();

    // An id given twice counts once: a batch holds each record once.
    QList<ScreenshotRecord> collected;
    QSet<QUuid> seen;
    for (const QUuid &id : ids) {
        if (seen.contains(id))
            continue;
        seen.insert(id);
        if (std::optional<ScreenshotRecord> found = record(id))
            collected << *found;
    }

    StagingFolder staging = this->staging();
    QList<ScreenshotRecord> removed;
    QHash<QUuid, QString> staged;
    QList<QUuid> trashedSavedFiles;
    QStringList failures;
    for (const ScreenshotRecord &record : std::as_const(collected)) {
        const QString original = originalURL(record);
        // Only the very file this record saved goes to the Trash; whatever
        // else the user put at that path since is theirs and stays.
        const bool trashesSavedFile = reason == RemovalReason::user && m_syncsDeletionsWithFinder
            && record.exportInfo && exists(record.exportInfo->filePath)
            && SavedFileCheck::isStillSavedFile(*record.exportInfo, original);

        std::optional<QString> stagedCopy;
        if (exists(original)) {
            try {
                stagedCopy = stageLibraryCopy(record);
            } catch (const GlimpseholdError &error) {
                failures << error.message();
                continue;
            }
        }
        if (trashesSavedFile) {
            const QString &savedFile = record.exportInfo->filePath;
            try {
                // Marked first: a crash before the document is written leaves a
                // record whose saved file the next launch must write again.
                if (const int error = staging.mark(record.id); error != 0)
                    throw std::runtime_error(SystemErrors::sentence(error).toStdString());
                m_trasher->trash(savedFile);
                trashedSavedFiles << record.id;
            } catch (const std::exception &error) {
                staging.unmark(record.id);
                if (stagedCopy)
                    staging.unstage(*stagedCopy, original);
                failures << GlimpseholdError::trashFailed(PathNames::lastComponent(savedFile),
                                                          QString::fromUtf8(error.what()))
                                .message();
                continue;
            }
        }
        removed << record;
        if (stagedCopy)
            staged.insert(record.id, *stagedCopy);
    }
    if (removed.isEmpty())
        return TrashOutcome{{}, failures};

    QSet<QUuid> removedIDs;
    QList<QUuid> removedOrder;
    for (const ScreenshotRecord &record : std::as_const(removed)) {
        removedIDs.insert(record.id);
        removedOrder << record.id;
    }
    QList<ScreenshotRecord> next;
    for (const ScreenshotRecord &record : std::as_const(m_records)) {
        if (!removedIDs.contains(record.id))
            next << record;
    }

    try {
        commit(std::move(next));
    } catch (const GlimpseholdError &) {
        for (const ScreenshotRecord &record : std::as_const(removed)) {
            if (const auto copy = staged.constFind(record.id); copy != staged.cend())
                staging.unstage(*copy, originalURL(record));
        }
        // The records stay, so their trashed saved files are written again;
        // busy until then, or a watcher batch would remove them as deleted.
        rewriteSavedFiles(trashedSavedFiles, claimBusy(m_busyIDs, trashedSavedFiles));
        throw;
    }

    forgetPendingExports(removedIDs);
    const RemovalBatch batch{QUuid::createUuid(), removed, reason, trashedSavedFiles};
    m_pendingRemoval = PendingRemoval{batch, staged};
    setLastRemoval(batch);
    startUndoWindow(batch.id);
    refreshFileStatus();
    return TrashOutcome{removedOrder, failures};
}

void LibraryModel::startUndoWindow(const QUuid &batchID)
{
    // Never cancelled: a window that ends after its batch was undone or
    // replaced finds another batch, or none, and does nothing.
    m_clock->schedule(undoWindow, [model = QPointer<LibraryModel>(this), batchID] {
        if (model && model->m_pendingRemoval && model->m_pendingRemoval->batch.id == batchID)
            model->finalizePendingRemoval();
    });
}

void LibraryModel::finalizePendingRemoval()
{
    if (!m_pendingRemoval)
        return;
    const PendingRemoval pending = std::move(*m_pendingRemoval);
    m_pendingRemoval.reset();
    if (m_lastRemoval && m_lastRemoval->id == pending.batch.id)
        setLastRemoval(std::nullopt);

    StagingFolder staging = this->staging();
    // The removal stands for good: its trashed saved files are settled.
    for (const QUuid &id : pending.batch.trashedSavedFiles)
        staging.unmark(id);
    for (auto copy = pending.staged.cbegin(); copy != pending.staged.cend(); ++copy) {
        try {
            m_trasher->trash(copy.value());
        } catch (const std::exception &) {
            continue; // stays in "Trashing" for the next launch
        }
        // The Trash does not say where the copy went; the folder is empty
        // once it is gone, and a failed removal leaves it for the next launch.
        staging.removeIfEmpty(QFileInfo(copy.value()).path());
    }
}

void LibraryModel::finalizePendingRemovalOnQuit(QCoreApplication &application)
{
    connect(&application, &QCoreApplication::aboutToQuit, this, &LibraryModel::finalizePendingRemoval);
}

QCoro::Task<> LibraryModel::undoLastRemoval()
{
    if (!m_pendingRemoval)
        co_return;
    const RemovalBatch batch = m_pendingRemoval->batch;

    QSet<QUuid> present;
    for (const ScreenshotRecord &record : std::as_const(m_records))
        present.insert(record.id);
    QList<ScreenshotRecord> next = m_records;
    for (const ScreenshotRecord &record : batch.records) {
        if (!present.contains(record.id))
            next << record;
    }

    // Busy from before the records return until each saved file is written
    // again: our own writes wake the watcher, and a record whose file is
    // still missing then must not be removed as deleted.
    std::list<IDClaim> busy = claimBusy(m_busyIDs, batch.trashedSavedFiles);
    // The document first: until it is written the removal stands whole
    // (the window may still finalize it); once it is, the records are back
    // with their names and saved files, and the copies follow.
    commit(std::move(next));
    const PendingRemoval pending = std::move(*m_pendingRemoval);
    m_pendingRemoval.reset();
    setLastRemoval(std::nullopt);

    StagingFolder staging = this->staging();
    for (const ScreenshotRecord &record : batch.records) {
        if (const auto copy = pending.staged.constFind(record.id); copy != pending.staged.cend())
            staging.unstage(*copy, originalURL(record));
    }

    QCoro::Task<> rewrite = rewriteSavedFiles(batch.trashedSavedFiles, std::move(busy));
    co_await std::move(rewrite);
    refreshFileStatus();
}

QCoro::Task<> LibraryModel::rewriteSavedFiles(QList<QUuid> ids, std::list<IDClaim> busy)
{
    for (const QUuid &id : std::as_const(ids)) {
        try {
            // Our own file went to the Trash: whatever stands at its path
            // now is someone else's, so the file is written under a free name.
            QCoro::Task<QString> write = writeSavedFileAgain(id);
            co_await std::move(write);
        } catch (const std::exception &) {
            // The record stays, listed as missing its saved file.
        }
        staging().unmark(id);
        if (!busy.empty())
            busy.pop_front();
    }
}

QString LibraryModel::stageLibraryCopy(const ScreenshotRecord &record)
{
    const QString stem = stagedStem(record);
    QString staged;
    if (const int error = staging().stage(record.id, originalURL(record), stem + u'.' + stagedExtension(record), staged);
        error != 0)
        throw GlimpseholdError::trashFailed(stem, SystemErrors::sentence(error));
    return staged;
}

QList<QUuid> LibraryModel::recoverInterruptedTrash()
{
    if (m_store.isReadOnly())
        return {};
    StagingFolder staging = this->staging();
    QList<QUuid> rewrites;
    QList<StagingFolder::Leftover> repointed;
    for (const StagingFolder::Leftover &leftover : staging.leftovers()) {
        if (const std::optional<ScreenshotRecord> kept = record(leftover.id)) {
            // The removal never reached the document, or an undo did: the copy goes back.
            if (leftover.copy)
                staging.unstage(*leftover.copy, originalURL(*kept));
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
    QList<ScreenshotRecord> next = m_records;
    for (ScreenshotRecord &record : next) {
        if (std::any_of(repointed.cbegin(), repointed.cend(), [&](const auto &left) { return left.id == record.id; }))
            record.exportInfo->bookmark = FileBookmark::create(record.exportInfo->filePath);
    }
    if (!repointed.isEmpty()) {
        try {
            commit(std::move(next));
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
