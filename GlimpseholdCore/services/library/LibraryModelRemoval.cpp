// Removal, staging in "Trashing" and undo. A removal takes records out of the
// document at once but only stages their library copies; the copies reach the
// Trash when the undo window ends, at the next removal or at quit.

#include "services/library/LibraryModel.h"

#include "models/DefaultNames.h"
#include "models/FilenameRules.h"
#include "models/PathNames.h"
#include "persistence/LibraryCoding.h"
#include "platform/ExclusiveRename.h"
#include "platform/FileTrasher.h"
#include "services/library/IDClaim.h"
#include "services/library/SavedFileCheck.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTimeZone>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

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

// A plain remove-empty-directory: a folder with anything left in it stays.
void removeIfEmpty(const QString &folder)
{
    QDir().rmdir(folder);
}

// Claimed all at once, before any of the records can be seen without its file.
std::list<IDClaim> claimBusy(QSet<QUuid> &busyIDs, const QList<QUuid> &ids)
{
    std::list<IDClaim> claims;
    for (const QUuid &id : ids)
        claims.emplace_back(busyIDs, id);
    return claims;
}

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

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
                m_trasher->trash(savedFile);
                trashedSavedFiles << record.id;
            } catch (const std::exception &error) {
                if (stagedCopy)
                    unstage(*stagedCopy, original);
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
    } catch (...) {
        for (const ScreenshotRecord &record : std::as_const(removed)) {
            if (const auto copy = staged.constFind(record.id); copy != staged.cend())
                unstage(*copy, originalURL(record));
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

    for (const QString &copy : pending.staged) {
        try {
            m_trasher->trash(copy);
        } catch (const std::exception &) {
            continue; // stays in "Trashing" for the next launch
        }
        // The Trash does not say where the copy went; the folder is empty
        // once it is gone, and a failed removal leaves it for the next launch.
        removeIfEmpty(QFileInfo(copy).path());
    }
    removeIfEmpty(m_directory.trashing());
}

void LibraryModel::finalizePendingRemovalOnQuit(QCoreApplication &application)
{
    connect(&application, &QCoreApplication::aboutToQuit, this, &LibraryModel::finalizePendingRemoval);
}

QCoro::Task<> LibraryModel::undoLastRemoval()
{
    if (!m_pendingRemoval)
        co_return;
    // Cleared before anything else: the window can no longer finalize this
    // batch, and a removal made while saved files are written starts afresh.
    const PendingRemoval pending = std::move(*m_pendingRemoval);
    m_pendingRemoval.reset();
    setLastRemoval(std::nullopt);
    const RemovalBatch &batch = pending.batch;

    for (const ScreenshotRecord &record : batch.records) {
        if (const auto copy = pending.staged.constFind(record.id); copy != pending.staged.cend())
            unstage(*copy, originalURL(record));
    }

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
    commit(std::move(next));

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
        } catch (...) {
            // The record stays, listed as missing its saved file.
        }
        if (!busy.empty())
            busy.pop_front();
    }
}

QString LibraryModel::stageLibraryCopy(const ScreenshotRecord &record)
{
    const QString stem = stagedStem(record);
    const QString folder = m_directory.trashing() + u'/' + QString::fromLatin1(LibraryCoding::uuidText(record.id));
    const QString destination = folder + u'/' + stem + u'.' + stagedExtension(record);

    const auto fail = [&](const QString &reason) {
        removeIfEmpty(folder);
        return GlimpseholdError::trashFailed(stem, reason);
    };
    std::error_code created;
    std::filesystem::create_directories(QFile::encodeName(folder).toStdString(), created);
    if (created)
        throw fail(QString::fromStdString(created.message()));
    // Never over a file: a copy left there by an earlier run stays too.
    const ExclusiveRename::Outcome moved = ExclusiveRename().move(originalURL(record), destination);
    switch (moved.status) {
    case ExclusiveRename::Status::moved:
        return destination;
    case ExclusiveRename::Status::nameTaken:
        throw fail(errorText(EEXIST));
    case ExclusiveRename::Status::failed:
        throw fail(errorText(moved.error));
    }
    throw fail(errorText(EIO));
}

void LibraryModel::unstage(const QString &staged, const QString &original)
{
    if (!exists(original))
        ExclusiveRename().move(staged, original);
    removeIfEmpty(QFileInfo(staged).path());
    removeIfEmpty(m_directory.trashing());
}

void LibraryModel::recoverInterruptedTrash()
{
    if (m_store.isReadOnly())
        return;
    const QDir trashing(m_directory.trashing());
    const QFileInfoList entries = trashing.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &entry : entries) {
        const std::optional<QUuid> id = LibraryCoding::parseUuid(entry.fileName().toStdString());
        if (!id)
            continue; // not ours
        const QFileInfoList files =
            QDir(entry.filePath()).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
        if (const std::optional<ScreenshotRecord> kept = record(*id)) {
            // The removal never reached the document: the copy goes back.
            const QString original = originalURL(*kept);
            if (!files.isEmpty() && !exists(original))
                ExclusiveRename().move(files.first().filePath(), original);
        } else {
            for (const QFileInfo &file : files) {
                try {
                    m_trasher->trash(file.filePath());
                } catch (const std::exception &) {
                    // tried again at the next launch
                }
            }
        }
        removeIfEmpty(entry.filePath());
    }
    removeIfEmpty(trashing.path());
}

} // namespace glimpsehold
