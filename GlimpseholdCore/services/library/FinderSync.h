#pragma once

#include "models/ScreenshotRecord.h"
#include "platform/BookmarkMisses.h"
#include "services/library/FileStatusLook.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QSet>
#include <QUuid>

#include <functional>
#include <memory>

namespace glimpsehold {

class FolderWatcher;
struct FolderEvent;
class LibraryModel;
namespace ExportLocator {
struct LostFile;
}

/// Follows the file manager for the library model, which owns it and whose
/// records and properties it changes: which library copies and saved files
/// are missing, records pointed at their saved files' new places, missing
/// files looked for, and the records whose saved files were deleted removed
/// (while sync is on). It holds the one folder watcher and what is known of
/// each saved file gone from its path.
class FinderSync {
public:
    explicit FinderSync(LibraryModel &model);
    ~FinderSync();
    FinderSync(const FinderSync &) = delete;
    FinderSync &operator=(const FinderSync &) = delete;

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
    /// The user undid the removal of `record`, made because its saved file
    /// was deleted: the same evidence never removes it again in this run.
    void keepAfterUndo(const ScreenshotRecord &record);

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

    LibraryModel &m_model;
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
