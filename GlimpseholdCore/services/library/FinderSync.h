#pragma once

#include "models/ScreenshotRecord.h"
#include "platform/files/BookmarkMisses.h"
#include "services/library/FileStatusLook.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QUuid>

#include <functional>
#include <memory>

namespace glimpsehold {

class BusyRecords;
class Clock;
class FolderWatcher;
struct FolderEvent;
class LibraryRecords;
struct LibraryFiles;
namespace ExportLocator {
struct LostFile;
}

/// Follows the file manager for the library: which library copies and saved
/// files are missing, records pointed at their saved files' new places,
/// missing files looked for, and the records whose saved files were deleted
/// removed (while sync is on). It holds the one folder watcher and what is
/// known of each saved file gone from its path. The library model owns it
/// and tells its missing files on.
class FinderSync final : public QObject {
    Q_OBJECT

public:
    /// Whether the user lets deletions in the file manager remove records.
    using SyncsDeletions = std::function<bool()>;
    /// Removes these records, undoably, as their saved files were deleted in
    /// the file manager, and gives the ids it removed. May throw.
    using RemoveDeleted = std::function<QCoro::Task<QList<QUuid>>(QList<QUuid> ids)>;

    /// Changes `records` only to follow moved files; leaves `busy` records
    /// alone. `clock` paces the folder watcher's batches.
    FinderSync(LibraryRecords &records, const BusyRecords &busy, const LibraryFiles &files, Clock &clock,
               SyncsDeletions syncsDeletions, RemoveDeleted removeDeleted);
    ~FinderSync() override;
    FinderSync(const FinderSync &) = delete;
    FinderSync &operator=(const FinderSync &) = delete;

    /// Records whose library copy is missing.
    [[nodiscard]] const QSet<QUuid> &missingOriginals() const { return m_missingOriginals; }
    /// Saved records whose saved file is missing (not found where it was, nor followed).
    [[nodiscard]] const QSet<QUuid> &missingExports() const { return m_missingExports; }

    /// Recomputes the missing files at once, following moved saved files.
    void refreshFileStatus();
    /// The same for these records alone; those gone from the library leave
    /// the missing files. What a removal, an undo or the rewrite of a saved
    /// file changed: a look at every record held the GUI thread for tens of
    /// milliseconds in a large library after each of them.
    void refreshFileStatus(const QList<QUuid> &ids);
    /// Removes the records whose saved files were deleted (while sync is on)
    /// and returns their ids; see LibraryModel::reconcileWithFinder().
    QCoro::Task<QList<QUuid>> reconcileWithFinder();
    /// How many reconciliations have started: a caller that waited can tell
    /// whether another looked at the files meanwhile.
    [[nodiscard]] quint64 reconciliationsStarted() const { return m_reconciliationsStarted; }
    /// Starts watching the saved folders; reconciles on every change.
    void startWatchingFinder();
    /// Points the watcher at the folders of the saved records.
    void updateWatchedFolders();
    /// The user undid the removal of these records, made because their saved
    /// files were deleted: the same evidence never removes them again in this run.
    void keepAfterUndo(const QList<ScreenshotRecord> &records);

signals:
    void missingOriginalsChanged();
    void missingExportsChanged();

private:
    /// What a batch of the watcher's events tells of the saved files, then a
    /// reconciliation.
    void followFolderEvents(const QList<FolderEvent> &events);
    /// Records follow files moved between watched folders; files moved into
    /// the Trash are noted as deleted for reconcileWithFinder(), files
    /// deleted (or moved to another file system) as gone, to look at again.
    void noteFolderEvents(const QList<FolderEvent> &events);
    /// Looks for missing saved files in the Trash and, once per file and
    /// run, far from where they were; off the GUI thread, one search at a time.
    void lookForMissingFiles();
    QCoro::Task<> lookFor(QList<ExportLocator::LostFile> lost);
    // Takes a look made off the GUI thread in, unless a newer one is in already.
    void applyFileStatus(FileStatusLook look);
    void takeFileStatus(const std::function<FileStatusLook::Status(const ScreenshotRecord &)> &statusOf);
    void setMissing(QSet<QUuid> originals, QSet<QUuid> exports);

    LibraryRecords &m_records;
    const BusyRecords &m_busy;
    const LibraryFiles &m_files;
    Clock &m_clock;
    SyncsDeletions m_syncsDeletions;
    RemoveDeleted m_removeDeleted;
    QSet<QUuid> m_missingOriginals;
    QSet<QUuid> m_missingExports;
    std::shared_ptr<FolderWatcher> m_folderWatcher;
    // What became of saved files gone from their paths.
    QSet<QUuid> m_deletedInFileManager;        // found in a Trash: sync removes the record
    QSet<QUuid> m_heardGone;                   // heard gone since the last look: looked at again
    QHash<QUuid, ExportInfo> m_searchedFar;    // the saved file each was looked for as, far away
    QHash<QUuid, ExportInfo> m_keptAfterUndo;  // deletions the user undid: never removed again for them
    bool m_trashChanged = false;               // missing files are looked for in the Trash again
    bool m_isLookingForFiles = false;
    BookmarkMisses m_bookmarkMisses;
    quint64 m_reconciliationsStarted = 0;
    quint64 m_fileLooksStarted = 0; // refreshes and looks off the GUI thread
    quint64 m_fileLookApplied = 0;  // the newest of them whose result is in
};

} // namespace glimpsehold
