#pragma once

#include "models/FolderPreferences.h"
#include "models/GlimpseholdError.h"
#include "models/RecordSelection.h"
#include "models/ScreenshotRecord.h"
#include "persistence/PreferenceStore.h"
#include "persistence/LibraryDirectory.h"
#include "persistence/LibraryStore.h"
#include "persistence/UnrecordedOriginals.h"
#include "platform/time/Clock.h"
#include "platform/files/MountTable.h"
#include "services/images/ImageImportService.h"
#include "services/library/BusyRecords.h"
#include "services/library/LibraryFiles.h"
#include "services/library/RecordStore.h"
#include "services/library/SerialFileWork.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QUuid>

#include <chrono>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <vector>

class QClipboard;
class QCoreApplication;

namespace glimpsehold {


class ExportService;
class FileTrasher;
class FinderSync;
class RemovalService;

/// The one model of the library, on the GUI thread: every record, the only
/// writer of "library.json", the export journal and the images in the
/// library folder. Views observe its properties and the signals that name
/// the records added, removed and updated; coordinators call its operations,
/// which throw their failures.
///
/// Every change of the records is write-through (RecordStore): the whole
/// document is written first and memory changes only after the write
/// succeeded. Each property's signal fires only when the value really
/// changed. Removal and undo (RemovalService) do their file work, the
/// document's write included, off the GUI thread, in order (SerialFileWork).
///
/// The model owns the records and the properties and tells of their changes;
/// the operations of each concern live in a file, or a part, of their own:
/// state and queries (LibraryModel.cpp), loading and the launch repairs
/// (LibraryModelLoading.cpp), intake, import, drafts and copying
/// (LibraryModelIntake.cpp), the user's answers to a missing saved file
/// (LibraryModelMissingFiles.cpp), writing saved files and the export journal
/// (ExportService), removal (RemovalService) and following the file manager
/// (FinderSync). Each part is given what it works with when it is made (the
/// records with their commit, the busy records, the library's files) and
/// tells the others through signals the model connects.
class LibraryModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<glimpsehold::ScreenshotRecord> records READ records NOTIFY recordsChanged)
    Q_PROPERTY(QList<glimpsehold::SavedFolderGroup> savedGroups READ savedGroups NOTIFY recordsChanged)
    Q_PROPERTY(std::optional<glimpsehold::PresentableError> presentedError READ presentedError
                   WRITE setPresentedError NOTIFY presentedErrorChanged)
    Q_PROPERTY(glimpsehold::FolderPreferences folderPreferences READ folderPreferences NOTIFY folderPreferencesChanged)
    Q_PROPERTY(QSet<QUuid> missingOriginals READ missingOriginals NOTIFY missingOriginalsChanged)
    Q_PROPERTY(QSet<QUuid> missingExports READ missingExports NOTIFY missingExportsChanged)
    Q_PROPERTY(QSet<QUuid> restoringIDs READ restoringIDs NOTIFY restoringIDsChanged)
    Q_PROPERTY(bool syncsDeletionsWithFinder READ syncsDeletionsWithFinder WRITE setSyncsDeletionsWithFinder
                   NOTIFY syncsDeletionsWithFinderChanged)
    Q_PROPERTY(std::optional<glimpsehold::LibraryModel::RemovalBatch> lastRemoval READ lastRemoval
                   NOTIFY lastRemovalChanged)
    Q_PROPERTY(std::optional<glimpsehold::LibraryModel::ImportProgress> importProgress READ importProgress
                   NOTIFY importProgressChanged)

public:
    /// Why records are removed.
    enum class RemovalReason {
        user,            // saved files go to the Trash too while sync is on
        deletedInFinder, // their saved files vanished; only library copies are staged
    };

    /// What one moveToTrash() did: the ids removed, in the order processed,
    /// and one message for each record that stayed.
    struct TrashOutcome {
        QList<QUuid> removed;
        QStringList failures;
        friend bool operator==(const TrashOutcome &, const TrashOutcome &) = default;
    };

    /// The removals that can still be undone, as one.
    struct RemovalBatch {
        QUuid id;
        QList<ScreenshotRecord> records; // exactly as they were, in the order processed
        RemovalReason reason = RemovalReason::user; // `user` once both kinds joined
        QList<QUuid> trashedSavedFiles;  // records whose saved file this removal trashed
        [[nodiscard]] qsizetype count() const { return records.size(); }
        friend bool operator==(const RemovalBatch &, const RemovalBatch &) = default;
    };

    /// The files of the imports running now, and how many of them are done.
    struct ImportProgress {
        qsizetype done = 0;
        qsizetype total = 0;
        friend bool operator==(const ImportProgress &, const ImportProgress &) = default;
    };

    /// What restoreMissingExports() did.
    struct RestoreOutcome {
        qsizetype restored = 0;
        QStringList failures;
        friend bool operator==(const RestoreOutcome &, const RestoreOutcome &) = default;
    };

    /// The draft folder argument of updateDraft(): leave it, clear it, or set it.
    class DraftDestination {
    public:
        [[nodiscard]] static DraftDestination unchanged() { return DraftDestination(); }
        [[nodiscard]] static DraftDestination cleared() { return DraftDestination(std::optional<QString>()); }
        [[nodiscard]] static DraftDestination set(const QString &path) { return DraftDestination(path); }

        [[nodiscard]] bool isChange() const { return m_change.has_value(); }
        /// The new draft folder (none clears it); only meaningful for a change.
        [[nodiscard]] const std::optional<QString> &path() const { return *m_change; }

    private:
        DraftDestination() = default;
        explicit DraftDestination(std::optional<QString> path) : m_change(std::move(path)) {}
        std::optional<std::optional<QString>> m_change;
    };

    /// How long a removal can be undone.
    static constexpr Duration undoWindow = std::chrono::seconds(10);
    /// An import records its copies in the document once this many wait, or
    /// once the first of them has waited this long.
    static constexpr qsizetype importBatchSize = 20;
    static constexpr Duration importBatchInterval = std::chrono::seconds(1);

    /// Reads nothing from disk but its settings (the save folders and the
    /// file manager's deletions) and writes nothing; load() reads the
    /// library. `clock` gives "now" and runs the undo window.
    LibraryModel(std::shared_ptr<FileTrasher> trasher, LibraryDirectory directory, PreferenceStore preferences,
                 Clock &clock = Clock::shared(), QObject *parent = nullptr);
    ~LibraryModel() override;

    // --- loading (LibraryModelLoading.cpp)

    /// When load() looks for missing files: now, or at the first
    /// reconcileWithFinder() (which looks first thing anyway).
    enum class FileCheck { now, atReconcile };
    /// Reads the library once at start-up (taking the records of a
    /// `preread` of the same document) and repairs what an earlier run left
    /// unfinished; reports what it found in one notice. Never throws. What
    /// it reads and repairs is announced by recordsChanged alone: the records
    /// were there all along, so no part hears of them as added or removed.
    void load(FileCheck fileCheck = FileCheck::now, const std::shared_ptr<LibraryPreread> &preread = nullptr);

    // --- queries

    [[nodiscard]] const QList<ScreenshotRecord> &records() const { return m_records; }
    /// Records without a saved file, newest first; equal dates keep document
    /// order. Sorted once after each change of the records, when first asked
    /// for, and shared by every reader; the records themselves are never copied.
    [[nodiscard]] const RecordSelection &inboxRecords() const;
    /// The ids of inboxRecords(), in their order.
    [[nodiscard]] QList<QUuid> inboxIDs() const;
    /// How many records are in the Inbox.
    [[nodiscard]] qsizetype inboxCount() const;
    /// Saved records grouped by folder; grouped once after each change of
    /// the records, when first asked for, and shared by every reader.
    [[nodiscard]] const QList<SavedFolderGroup> &savedGroups() const;
    /// The first record with that id.
    [[nodiscard]] std::optional<ScreenshotRecord> record(const QUuid &id) const;
    [[nodiscard]] bool isInInbox(const QUuid &id) const;
    /// The name shown for a record everywhere: the user's name, "Capture 07"
    /// for an unnamed capture in the Inbox, or the saved file's name.
    [[nodiscard]] QString displayName(const ScreenshotRecord &record) const;
    /// The record's image in "Originals"; whether it exists is not checked.
    [[nodiscard]] QString originalURL(const ScreenshotRecord &record) const;
    /// True for a library written by a newer version: nothing is ever written.
    [[nodiscard]] bool isReadOnly() const;
    /// False for a read-only library, one that could not be opened, and one
    /// another Glimpsehold has: nothing may be written into its folder, by
    /// the model or by anyone who keeps files beside it (the text index).
    [[nodiscard]] bool canWrite() const;

    [[nodiscard]] const LibraryDirectory &directory() const { return m_files.directory; }
    [[nodiscard]] const FolderPreferences &folderPreferences() const { return m_folderPreferences; }
    [[nodiscard]] const QSet<QUuid> &missingOriginals() const;
    [[nodiscard]] const QSet<QUuid> &missingExports() const;
    /// The records whose saved file is being written again (a restore, or an
    /// undo putting a trashed file back); a restore of one of them does nothing.
    [[nodiscard]] const QSet<QUuid> &restoringIDs() const;
    [[nodiscard]] bool isRestoring(const QUuid &id) const;
    [[nodiscard]] const std::optional<RemovalBatch> &lastRemoval() const;

    // --- settings and callbacks

    [[nodiscard]] const std::optional<PresentableError> &presentedError() const { return m_presentedError; }
    void setPresentedError(const std::optional<PresentableError> &error);

    [[nodiscard]] bool syncsDeletionsWithFinder() const { return m_syncsDeletionsWithFinder; }
    /// A new value is stored, and turning sync on reconciles at once.
    void setSyncsDeletionsWithFinder(bool enabled);

    // --- intake, import, drafts and copying (LibraryModelIntake.cpp)

    /// Writes `image` as a PNG into "Originals" off the GUI thread, then
    /// numbers the capture and records it in the Inbox. Throws
    /// libraryReadOnly, LibraryFileError (no "Originals"), writeFailed, or
    /// captureNotRecorded (the PNG stays and returns at the next launch).
    QCoro::Task<ScreenshotRecord> addCapture(QImage image, CaptureMode mode, std::optional<SourceApp> sourceApp,
                                             QDateTime at);
    /// Copies image files into the library as Inbox records, in order, and
    /// returns those added. The files are copied and checked one at a time
    /// off the GUI thread, while importProgress counts them, and recorded in
    /// batches (importBatchSize, importBatchInterval). A batch the document
    /// cannot take is taken away again and ends the import. Never throws:
    /// failures go to presentedError.
    QCoro::Task<QList<ScreenshotRecord>> importImages(QStringList paths);
    /// How far the imports running now have come; none while none runs.
    [[nodiscard]] const std::optional<ImportProgress> &importProgress() const { return m_importProgress; }
    /// Keeps what was typed for an Inbox record; writes only when something
    /// changed. Throws libraryReadOnly, recordUnavailable or saveFailed.
    void updateDraft(const QUuid &id, const std::optional<QString> &name, const std::optional<QString> &note,
                     const DraftDestination &destination);
    /// Puts the record's library image on the clipboard as PNG (and TIFF).
    /// Throws recordUnavailable, unreadableImage or clipboardFailed.
    void copyImage(const QUuid &id, QClipboard &clipboard) const;

    // --- saving (ExportService)

    /// Saves the record as a PNG into `folder` under the first free name of
    /// the typed stem and returns the file's path.
    QCoro::Task<QString> exportRecord(QUuid id, QString stem, QString folder);
    /// Drops the written-but-unrecorded saves of these records.
    void forgetPendingExports(const QSet<QUuid> &ids);

    // --- removal (RemovalService.cpp)

    /// Removes the records with these ids; undoable for undoWindow. While an
    /// earlier removal can still be undone they join it (lastRemoval counts
    /// both, one undo puts both back) and its window starts again. The
    /// copies are staged, saved files trashed and the document written off
    /// the GUI thread; removals and undos run one after the other. Throws
    /// libraryReadOnly or the document write's error; the earlier removal
    /// stays as it was.
    QCoro::Task<TrashOutcome> moveToTrash(QList<QUuid> ids, RemovalReason reason);
    /// Puts the last removal back, if it can still be undone: the batch
    /// pending when it is called, not one a removal makes meanwhile. False
    /// when there was none left to put back (its window had just ended).
    QCoro::Task<bool> undoLastRemoval();
    /// Ends the undo window of the pending removal, if any, at once; its
    /// copies reach the Trash off the GUI thread.
    void finalizePendingRemoval();
    /// Ends the undo window when `application` quits (SIGTERM and SIGINT
    /// quit it too), and lets the file work finish before the process ends:
    /// start-up's one line for the removal machinery.
    void finalizePendingRemovalOnQuit(QCoreApplication &application);
    /// Blocks until the removal file work handed off so far is done (copies
    /// on their way to the Trash): at quit, and for tests that read the Trash.
    void waitForFileWork();

    // --- file-manager sync (FinderSync; missing files in LibraryModelMissingFiles.cpp)

    /// Recomputes missingOriginals and missingExports, following moved files.
    void refreshFileStatus();
    /// Removes the records whose saved files were deleted (while sync is on)
    /// and returns their ids. Looks at every file off the GUI thread first;
    /// which records is decided once that look is back, with what the folder
    /// watcher heard meanwhile.
    QCoro::Task<QList<QUuid>> reconcileWithFinder();
    /// What follows the file manager for this model (the folder watcher and
    /// what it knows of saved files gone from their paths).
    [[nodiscard]] const FinderSync &finderSync() const { return *m_finderSync; }
    /// Starts watching the saved folders; reconciles on every change.
    void startWatchingFinder();
    /// Points the watcher at the folders of the saved records.
    void updateWatchedFolders();
    /// Makes a saved record point at a file the user picked.
    void locateExport(const QUuid &id, const QString &path);
    /// Writes a missing saved file again from the library copy; returns its
    /// path. While the record's file is already being written (isRestoring),
    /// writes nothing and returns an empty path: two writes would leave two files.
    QCoro::Task<QString> restoreExport(QUuid id);
    /// restoreExport() for every missing saved file, one after the other;
    /// those being written already count neither way.
    QCoro::Task<RestoreOutcome> restoreMissingExports();
    /// The saved file of a record, followed when it moved. Throws
    /// recordUnavailable or exportMissing.
    QString existingExportURL(const QUuid &id);

    // --- volumes (LibraryModelMissingFiles.cpp)

    /// Whether the volume that holds `path` is connected now (VolumeRule
    /// over the mount table): a saved file missing on an unplugged drive was
    /// not deleted, and nothing is written under an empty mount point.
    [[nodiscard]] bool volumeIsConnected(const QString &path) const;
    /// The mount table volumeIsConnected() reads; the system's unless replaced.
    void setMountTable(std::shared_ptr<MountTable> table);
    /// The calls every file the model writes goes through (the library's own
    /// and the user's saved files); the system's unless a test puts in others
    /// (a full disk, a crash). `files` must outlive the model.
    void setFileCalls(FileCalls &files);

signals:
    /// The records changed in any way (the list as a whole).
    void recordsChanged();
    /// Records that entered the library (captures, imports, undone
    /// removals), in document order; emitted once the document holds them.
    void recordsAdded(const QList<QUuid> &ids);
    /// Records that left the library, once the document no longer holds them.
    void recordsRemoved(const QList<QUuid> &ids);
    /// Records still in the library whose fields changed (a draft, a save,
    /// a located or restored file, a capture number).
    void recordsUpdated(const QList<QUuid> &ids);
    void presentedErrorChanged();
    void folderPreferencesChanged();
    void missingOriginalsChanged();
    void missingExportsChanged();
    void restoringIDsChanged();
    void syncsDeletionsWithFinderChanged();
    void lastRemovalChanged();
    void importProgressChanged();

private:
    /// The records as the model's parts see them (LibraryRecords).
    class PartsView;

    /// Writes the document with `next`, then makes it the records
    /// (RecordStore::commit). Throws libraryReadOnly or saveFailed; on
    /// failure nothing changes.
    void commit(QList<ScreenshotRecord> next) { m_recordStore.commit(std::move(next)); }
    /// The one assignment of the records; keeps the watched folders in step
    /// and tells which records were added, removed or updated.
    void setRecords(QList<ScreenshotRecord> next);
    void setFolderPreferences(FolderPreferences preferences);
    /// Adds to the files of the running imports and to those done.
    void changeImportProgress(qsizetype done, qsizetype total);
    /// Remembers the folder of a save as the last and most recent one.
    void rememberDestination(const QString &folderPath);
    /// Wall time from the model's clock, in the form records store it.
    [[nodiscard]] QDateTime now() const;
    /// UTC, whole seconds: what the document keeps, so memory and disk agree.
    [[nodiscard]] static QDateTime storedDate(const QDateTime &date);
    /// Throws libraryReadOnly for a library written by a newer version, and
    /// saveFailed for one that could not be opened (or another Glimpsehold
    /// has): nothing is written into its folder, no image either.
    void requireWritable() const;
    /// The sentence the user reads for a failure of ours or of the library folder.
    [[nodiscard]] static QString describe(const std::exception &error);

    // launch repairs; each returns a notice text or nothing
    /// Removes the hidden files a crash left beside the library's files: only
    /// names the app makes. (Those in "Originals" go in recoverOrphanedOriginals'
    /// listing of that folder.)
    void removeCrashLeftovers();
    /// Takes back the images `unrecorded` names, and removes its leftovers.
    std::optional<QString> recoverOrphanedOriginals(const UnrecordedOriginals &unrecorded);
    std::optional<QString> assignCaptureNumbers();

    /// The records with the first one of `changed`'s id replaced by it.
    [[nodiscard]] QList<ScreenshotRecord> replacing(ScreenshotRecord changed) const;
    /// What the parts tell the model's own observers, connected once.
    void connectParts();

    QList<ScreenshotRecord> m_records;
    QHash<QUuid, qsizetype> m_positions; // of each id in m_records, for look-ups in a large library
    std::optional<PresentableError> m_presentedError;
    LibraryFiles m_files; // the folder, the file calls and the volumes the parts share
    FolderPreferences m_folderPreferences;
    mutable std::optional<RecordSelection> m_inbox; // none: sort again when asked
    mutable std::optional<QList<SavedFolderGroup>> m_savedGroups; // none: group again when asked
    bool m_syncsDeletionsWithFinder;
    bool m_isLoading = false; // load() is reading and repairing: changes are told as recordsChanged only
    std::optional<ImportProgress> m_importProgress;
    BusyRecords m_busy; // records a save, a removal or a rewrite is at: sync leaves them alone
    ImageImportService m_importer;
    PreferenceStore m_preferences;
    Clock *m_clock;
    RecordStore m_recordStore;
    std::unique_ptr<PartsView> m_partsView;
    std::unique_ptr<ExportService> m_exports;
    std::unique_ptr<FinderSync> m_finderSync;
    std::unique_ptr<RemovalService> m_removal;
    // Last: destroying it waits for the file work, which uses the store.
    SerialFileWork m_fileWork;
};

} // namespace glimpsehold
