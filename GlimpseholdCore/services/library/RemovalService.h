#pragma once

#include "services/library/LibraryModel.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>

#include <list>
#include <memory>
#include <optional>

class QCoreApplication;

namespace glimpsehold {

class FileTrasher;
class IDClaim;
class SerialFileWork;
class StagingFolder;

/// Removal, staging in "Trashing" and undo for the library model, which owns
/// it and whose records and properties it changes. It holds the one removal
/// that can still be undone, and runs the file work of removals and undos on
/// the model's file-work thread, each in its turn.
class RemovalService {
public:
    using RemovalBatch = LibraryModel::RemovalBatch;
    using RemovalReason = LibraryModel::RemovalReason;
    using TrashOutcome = LibraryModel::TrashOutcome;

    RemovalService(LibraryModel &model, std::shared_ptr<FileTrasher> trasher, SerialFileWork &fileWork);

    QCoro::Task<TrashOutcome> moveToTrash(QList<QUuid> ids, RemovalReason reason);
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

    LibraryModel &m_model;
    std::shared_ptr<FileTrasher> m_trasher;
    SerialFileWork &m_fileWork;
    std::optional<PendingRemoval> m_pendingRemoval;
    quint64 m_windowsStarted = 0;
};

} // namespace glimpsehold
