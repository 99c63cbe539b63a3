#pragma once

#include "services/library/LibraryModel.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <list>
#include <memory>
#include <optional>

class QCoreApplication;

namespace glimpsehold {

class BusyRecords;
class Clock;
class ExportService;
class FileTrasher;
class IDClaim;
class LibraryRecords;
class SerialFileWork;
class StagingFolder;
struct LibraryFiles;

/// Removal, staging in "Trashing" and undo for the library. It holds the one
/// removal that can still be undone, and runs the file work of removals and
/// undos on the library's file-work thread, each in its turn. The library
/// model owns it and tells its last removal on.
class RemovalService final : public QObject {
    Q_OBJECT

public:
    using RemovalBatch = LibraryModel::RemovalBatch;
    using RemovalReason = LibraryModel::RemovalReason;
    using TrashOutcome = LibraryModel::TrashOutcome;
    /// Whether the user's removals take saved files to the Trash too.
    using SyncsDeletions = std::function<bool()>;

    /// Claims in `busy` the records it removes or puts back; writes saved
    /// files again through `exports`; `clock` runs the undo window.
    RemovalService(LibraryRecords &records, BusyRecords &busy, const LibraryFiles &files, ExportService &exports,
                   std::shared_ptr<FileTrasher> trasher, SerialFileWork &fileWork, Clock &clock,
                   SyncsDeletions syncsDeletions);

    /// The removal that can still be undone, as one.
    [[nodiscard]] const std::optional<RemovalBatch> &lastRemoval() const { return m_lastRemoval; }

    QCoro::Task<TrashOutcome> moveToTrash(QList<QUuid> ids, RemovalReason reason);
    /// moveToTrash() of records whose saved files were deleted in the file
    /// manager; the ids it removed.
    QCoro::Task<QList<QUuid>> removeDeletedInFileManager(QList<QUuid> ids);
    QCoro::Task<bool> undoLastRemoval();
    void finalizePendingRemoval();
    void finalizePendingRemovalOnQuit(QCoreApplication &application);
    void waitForFileWork();

    /// Finishes, or undoes, at launch a removal or an undo that an earlier
    /// run left unfinished. Returns the records whose saved files must be
    /// written again (their removal never reached the document).
    QList<QUuid> recoverInterruptedTrash();
    /// Writes the saved files of these records again, one after the other;
    /// each record's claim on busyIDs (in the same order) ends after its own write.
    QCoro::Task<> rewriteSavedFiles(QList<QUuid> ids, std::list<IDClaim> busy);

signals:
    void lastRemovalChanged();
    /// The library copies or saved files of these records changed (removed,
    /// put back, taken out of the Trash): their files are looked at anew.
    void filesChanged(const QList<QUuid> &ids);
    /// The user undid the removal of these records, made because their saved
    /// files were deleted in the file manager; the files are still gone.
    void deletionsUndone(const QList<ScreenshotRecord> &records);

private:
    /// The undoable batch with where each removed record's library copy now
    /// lies. Removals made while it is pending join it.
    struct PendingRemoval {
        RemovalBatch batch;
        QHash<QUuid, QString> staged;
        QList<QUuid> deletedInFinder; // records removed because their saved files were deleted
        quint64 window = 0;           // the undo window running for it
    };
    /// Where a saved file a crash may have left half handled stands.
    enum class SavedFileState {
        there,        // still the file the record saved
        writtenAgain, // written again with the same bytes, not yet noted
        gone,         // to be written again
    };

    /// "Trashing", through the model's file calls.
    [[nodiscard]] StagingFolder staging() const;
    /// After a failed document write: the staged copies go back (awaited)
    /// and the trashed saved files are written again (started).
    QCoro::Task<> rollBackRemoval(QList<ScreenshotRecord> removed, QHash<QUuid, QString> staged,
                                  QList<QUuid> trashedSavedFiles);
    /// Puts the staged copies of these records back into "Originals", on the file-work thread.
    QCoro::Task<> putBackStagedCopies(QList<ScreenshotRecord> records, QHash<QUuid, QString> staged);
    [[nodiscard]] SavedFileState savedFileAfterACrash(const ScreenshotRecord &record) const;
    /// Starts the pending removal's undo window, ending any it had: once it
    /// ends with no other started meanwhile, the removal is finalized.
    void startUndoWindow();
    /// Puts a saved file that a removal sent to the Trash back at its path,
    /// when it is still there unchanged and the path is free. False otherwise.
    QCoro::Task<bool> putSavedFileBack(QUuid id);
    void setLastRemoval(std::optional<RemovalBatch> batch);

    LibraryRecords &m_records;
    BusyRecords &m_busy;
    const LibraryFiles &m_files;
    ExportService &m_exports;
    std::shared_ptr<FileTrasher> m_trasher;
    SerialFileWork &m_fileWork;
    Clock &m_clock;
    SyncsDeletions m_syncsDeletions;
    std::optional<RemovalBatch> m_lastRemoval;
    std::optional<PendingRemoval> m_pendingRemoval;
    quint64 m_windowsStarted = 0;
};

} // namespace glimpsehold
