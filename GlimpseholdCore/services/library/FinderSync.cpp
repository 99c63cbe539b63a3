// Following the file manager: one watcher over the folders that hold saved
// files (and the Trash), records pointed at their files' new places, and
// the records whose saved files were deleted or trashed removed.
//
// A saved file gone from its path counts as deleted only when it is found in
// a Trash: the watcher saw it moved into the home Trash, or it lies in a
// Trash (home or volume, found through its ".trashinfo" or its identity).
// That it left its folder is no evidence: a move to another file system is a
// copy and a deletion to inotify, and our bookmarks find a file only where
// they search. Such a file is looked for, and listed as missing when it is
// not found, never removed.
// - the watcher saw it moved to another watched folder (a rename in place
//   included): the record follows it at once;
// - otherwise it is looked for nearby through its bookmark
//   (refreshFileStatus), then in the Trash folders, then, once per run,
//   below the home folder and the top of its own file system by identity,
//   and by name and contents on the other file systems it may have been
//   moved to. Found: followed; in a Trash: deleted; not found: missing.

#include "services/library/FinderSync.h"

#include "models/AssignIfChanged.h"
#include "models/GlimpseholdError.h"
#include "platform/time/Clock.h"
#include "platform/files/FolderWatcher.h"
#include "platform/files/TrashLocations.h"
#include "platform/files/VolumeRule.h"
#include "services/app/Detached.h"
#include "services/library/BusyRecords.h"
#include "services/library/ExportLocator.h"
#include "services/library/FileStatusLook.h"
#include "services/library/LibraryFiles.h"
#include "services/library/LibraryRecords.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <unistd.h>

namespace glimpsehold {

namespace {

// The saved file at `path` itself, or one inside the folder at `path`.
bool isAtOrBelow(const QString &filePath, const QString &path)
{
    return filePath == path || (filePath.startsWith(path) && filePath.at(path.size()) == u'/');
}

// What to watch to see files arrive in the home Trash: its "files", or, until
// the first file goes to the Trash makes them, the folder that will hold it.
std::optional<QString> trashToWatch()
{
    const QString trash = TrashLocations::homeTrash();
    for (const QString &folder : {trash + u"/files"_qs, trash, QFileInfo(trash).path()}) {
        if (QFileInfo(folder).isDir())
            return folder;
    }
    return std::nullopt;
}

bool touchesTheTrash(const FolderEvent &event)
{
    return event.kind == FolderEvent::Kind::overflow || TrashLocations::isInTrash(event.path)
        || (!event.destination.isEmpty() && TrashLocations::isInTrash(event.destination));
}

} // namespace

FinderSync::FinderSync(LibraryRecords &records, const BusyRecords &busy, const LibraryFiles &files, Clock &clock,
                       SyncsDeletions syncsDeletions, RemoveDeleted removeDeleted)
    : m_records(records),
      m_busy(busy),
      m_files(files),
      m_clock(clock),
      m_syncsDeletions(std::move(syncsDeletions)),
      m_removeDeleted(std::move(removeDeleted))
{
}

FinderSync::~FinderSync() = default;

void FinderSync::keepAfterUndo(const QList<ScreenshotRecord> &records)
{
    for (const ScreenshotRecord &record : records) {
        if (record.exportInfo)
            m_keptAfterUndo.insert(record.id, *record.exportInfo);
    }
}

void FinderSync::setMissing(QSet<QUuid> originals, QSet<QUuid> exports)
{
    if (assignIfChanged(m_missingOriginals, std::move(originals)))
        emit missingOriginalsChanged();
    if (assignIfChanged(m_missingExports, std::move(exports)))
        emit missingExportsChanged();
}

void FinderSync::refreshFileStatus()
{
    // Newer than any look still on its way.
    m_fileLookApplied = ++m_fileLooksStarted;
    m_bookmarkMisses.revalidate();
    const auto lookNow = [this](const ScreenshotRecord &record) {
        return FileStatusLook::of(record, m_files.directory, &m_bookmarkMisses);
    };
    takeFileStatus(lookNow);
}

void FinderSync::refreshFileStatus(const QList<QUuid> &ids)
{
    m_bookmarkMisses.revalidate();
    QSet<QUuid> missingOriginals = m_missingOriginals;
    QSet<QUuid> missingExports = m_missingExports;
    std::optional<QList<ScreenshotRecord>> followed;
    for (const QUuid &id : ids) {
        missingOriginals.remove(id);
        missingExports.remove(id);
        const std::optional<qsizetype> position = m_records.position(id);
        if (!position)
            continue;
        const ScreenshotRecord &record = m_records.records().at(*position);
        FileStatusLook::Status status = FileStatusLook::of(record, m_files.directory, &m_bookmarkMisses);
        if (status.originalMissing)
            missingOriginals.insert(id);
        if (status.movedTo) {
            if (!followed)
                followed = m_records.records();
            (*followed)[*position].exportInfo = std::move(status.movedTo);
        } else if (status.exportMissing) {
            missingExports.insert(id);
        }
    }
    if (followed) {
        try {
            m_records.commit(std::move(*followed));
        } catch (const GlimpseholdError &) {
            // The move is found again by the next refresh; meanwhile the file does not count as missing.
        }
    }
    setMissing(std::move(missingOriginals), std::move(missingExports));
}

void FinderSync::applyFileStatus(FileStatusLook look)
{
    if (look.number <= m_fileLookApplied)
        return; // a newer look is in
    m_fileLookApplied = look.number;
    m_bookmarkMisses = std::move(look.misses);
    // A record that changed since the look (a move the watcher just told, a
    // record added) or whose file was heard deleted is looked at again now:
    // what is decided about it must see its file as it is.
    const auto lookNowIfChanged = [this, &look](const ScreenshotRecord &record) {
        const ScreenshotRecord *then = look.lookedAt(record.id);
        if (!then || then->storedFilename != record.storedFilename || then->exportInfo != record.exportInfo
            || m_heardGone.contains(record.id) || m_deletedInFileManager.contains(record.id))
            return FileStatusLook::of(record, m_files.directory, &m_bookmarkMisses);
        return look.statusOf(record.id);
    };
    takeFileStatus(lookNowIfChanged);
}

void FinderSync::takeFileStatus(const std::function<FileStatusLook::Status(const ScreenshotRecord &)> &statusOf)
{
    QSet<QUuid> missingOriginals;
    QSet<QUuid> missingExports;
    // Copied only when a moved file is followed: a copy of a large library costs more than its checks.
    std::optional<QList<ScreenshotRecord>> followed;
    for (qsizetype i = 0; i < m_records.records().size(); ++i) {
        const ScreenshotRecord &record = m_records.records().at(i);
        FileStatusLook::Status status = statusOf(record);
        if (status.originalMissing)
            missingOriginals.insert(record.id);
        if (status.movedTo) {
            if (!followed)
                followed = m_records.records();
            (*followed)[i].exportInfo = std::move(status.movedTo);
        } else if (status.exportMissing) {
            missingExports.insert(record.id);
        }
    }
    if (followed) {
        try {
            m_records.commit(std::move(*followed));
        } catch (const GlimpseholdError &) {
            // The move is found again by the next refresh; meanwhile the file does not count as missing.
        }
    }
    m_heardGone.clear(); // each record was looked at as it is now
    setMissing(std::move(missingOriginals), std::move(missingExports));
}

QCoro::Task<QList<QUuid>> FinderSync::reconcileWithFinder()
{
    ++m_reconciliationsStarted;
    // A look at every library copy and saved file held the GUI thread for
    // hundreds of milliseconds in a large library; it only reads.
    auto lookAtAll = [records = m_records.records(), directory = m_files.directory, misses = m_bookmarkMisses,
                      number = ++m_fileLooksStarted] {
        FileStatusLook look = FileStatusLook::ofAll(records, directory, misses);
        look.number = number;
        return look;
    };
    FileStatusLook look = co_await detached(*this, WorkPools::userInitiated(), std::move(lookAtAll));
    // What the watcher holds already is heard before anything is decided: a
    // move of several files may still wait in inotify, or in the next batch.
    if (m_folderWatcher)
        noteFolderEvents(m_folderWatcher->takePending());
    applyFileStatus(std::move(look));
    // What is known of files that came back, or of records that went, is done with.
    m_deletedInFileManager.intersect(m_missingExports);
    const auto isFound = [this](const auto &entry) { return !m_missingExports.contains(entry.key()); };
    m_searchedFar.removeIf(isFound);
    m_keptAfterUndo.removeIf(isFound);
    lookForMissingFiles();
    if (!m_syncsDeletions() || m_records.isReadOnly())
        co_return {};

    // Only what is known deleted; a file missing from a drive that is not plugged in never is,
    // nor one whose removal for that the user undid.
    QList<QUuid> deleted;
    for (const ScreenshotRecord &record : std::as_const(m_records.records())) {
        if (!record.exportInfo || !m_missingExports.contains(record.id)
            || !m_deletedInFileManager.contains(record.id) || m_busy.contains(record.id)
            || !m_files.volumeIsConnected(record.exportInfo->folderPath))
            continue;
        if (const auto kept = m_keptAfterUndo.constFind(record.id);
            kept == m_keptAfterUndo.cend() || *kept != *record.exportInfo)
            deleted << record.id;
    }
    if (deleted.isEmpty())
        co_return {};
    try {
        QCoro::Task<QList<QUuid>> removal = m_removeDeleted(deleted);
        const QList<QUuid> removed = co_await std::move(removal);
        co_return removed;
    } catch (const std::exception &) {
        co_return {};
    }
}

void FinderSync::followFolderEvents(const QList<FolderEvent> &events)
{
    noteFolderEvents(events);
    reconcileWithFinder();
    // A batch may mean a watched folder went away or came back.
    updateWatchedFolders();
}

void FinderSync::noteFolderEvents(const QList<FolderEvent> &events)
{
    // Copied only when a move is followed: a copy of a large library costs more than the look.
    std::optional<QList<ScreenshotRecord>> next;
    for (const FolderEvent &event : events) {
        if (touchesTheTrash(event))
            m_trashChanged = true;
        if (event.kind != FolderEvent::Kind::deleted && event.kind != FolderEvent::Kind::moved)
            continue; // moved away, or anything new: the missing file is looked for
        const QList<ScreenshotRecord> &records = next ? *next : m_records.records();
        for (qsizetype i = 0; i < records.size(); ++i) {
            const ScreenshotRecord &record = records.at(i);
            if (!record.exportInfo || !isAtOrBelow(record.exportInfo->filePath, event.path))
                continue;
            if (event.kind == FolderEvent::Kind::deleted) {
                m_heardGone.insert(record.id); // deleted, or moved to another file system: looked for
                continue;
            }
            if (TrashLocations::isInTrash(event.destination)) {
                m_deletedInFileManager.insert(record.id);
                continue;
            }
            // Renamed, or moved between watched folders: the record goes along.
            if (!next)
                next = m_records.records();
            ExportInfo &moved = *(*next)[i].exportInfo;
            moved = ExportLocator::movedTo(moved, event.destination + moved.filePath.mid(event.path.size()));
            m_deletedInFileManager.remove(record.id);
        }
    }
    if (next) {
        try {
            m_records.commit(std::move(*next));
        } catch (const GlimpseholdError &) {
            // Not recorded: the bookmark finds the file again at the next refresh.
        }
    }
}

void FinderSync::lookForMissingFiles()
{
    if (m_isLookingForFiles || m_records.isReadOnly())
        return;
    const MountTable::Snapshot mounts = m_files.mounts->current();
    QList<ExportLocator::LostFile> lost;
    for (const ScreenshotRecord &record : std::as_const(m_records.records())) {
        if (!record.exportInfo || !m_missingExports.contains(record.id)
            || m_deletedInFileManager.contains(record.id)
            || !VolumeRule::isConnected(record.exportInfo->folderPath, mounts))
            continue;
        const auto searched = m_searchedFar.constFind(record.id);
        const bool searchFar = searched == m_searchedFar.cend() || *searched != *record.exportInfo;
        // A change in the Trash may be a lost file thrown away: the Trash is looked at again.
        if (searchFar || m_trashChanged)
            lost << ExportLocator::LostFile{record.id, *record.exportInfo, searchFar,
                                              m_files.directory.originalURL(record)};
    }
    m_trashChanged = false;
    if (lost.isEmpty())
        return;
    m_isLookingForFiles = true;
    lookFor(std::move(lost));
}

QCoro::Task<> FinderSync::lookFor(QList<ExportLocator::LostFile> lost)
{
    const ExportLocator::SearchPlaces places = ExportLocator::placesFor(
        lost, QDir::homePath(), TrashLocations::homeTrash(), uint(::getuid()), m_files.mounts->current());
    auto search = [lost, places] { return ExportLocator::lookFor(lost, places); };
    const ExportLocator::LostFileSearch result =
        co_await detached(*this, WorkPools::userInitiated(), std::move(search));
    m_isLookingForFiles = false;

    // A file another record points at is that record's, whatever it holds.
    QSet<QString> savedFiles;
    if (!result.found.isEmpty()) {
        for (const ScreenshotRecord &record : std::as_const(m_records.records())) {
            if (record.exportInfo)
                savedFiles.insert(record.exportInfo->filePath);
        }
    }
    std::optional<QList<ScreenshotRecord>> next;
    for (const ExportLocator::LostFile &file : std::as_const(lost)) {
        const std::optional<qsizetype> position = m_records.position(file.id);
        if (!position)
            continue;
        const ScreenshotRecord &record = m_records.records().at(*position);
        // Only the record as it was when the search began, still missing its file.
        if (!record.exportInfo || *record.exportInfo != file.saved || QFileInfo::exists(file.saved.filePath))
            continue;
        if (file.searchFar)
            m_searchedFar.insert(file.id, file.saved);
        if (const auto found = result.found.constFind(file.id);
            found != result.found.cend() && !savedFiles.contains(*found)) {
            if (!next)
                next = m_records.records();
            (*next)[*position].exportInfo = ExportLocator::movedTo(file.saved, *found);
        } else if (result.trashed.contains(file.id)) {
            m_deletedInFileManager.insert(file.id);
        }
    }
    if (next) {
        try {
            m_records.commit(std::move(*next));
        } catch (const GlimpseholdError &) {
            // found again by the next search
        }
    }
    reconcileWithFinder();
}

void FinderSync::startWatchingFinder()
{
    if (m_folderWatcher)
        return;
    // The watcher lives and dies with this part, and so does its pending batch.
    m_folderWatcher = std::make_shared<FolderWatcher>(
        [this](const QList<FolderEvent> &events) { followFolderEvents(events); }, m_clock);
    updateWatchedFolders();
}

void FinderSync::updateWatchedFolders()
{
    if (!m_folderWatcher)
        return;
    // Each saved folder and its parent: a watch sees only its own folder's
    // entries, and a deleted folder drops out of the watch without a word,
    // so its removal shows in the parent. The root is too broad to watch.
    // The Trash's files too, so a move into it is told from a move elsewhere.
    // Runs on every change of the records: each folder is looked at once,
    // however many saved files it holds.
    QSet<QString> folders;
    for (const ScreenshotRecord &record : std::as_const(m_records.records())) {
        if (record.exportInfo)
            folders.insert(record.exportInfo->folderPath);
    }
    QSet<QString> candidates = folders;
    for (const QString &folder : std::as_const(folders))
        candidates.insert(QFileInfo(folder).path());
    QStringList paths;
    for (const QString &path : std::as_const(candidates)) {
        if (path != u"/"_qs && QFileInfo::exists(path))
            paths << path;
    }
    if (const std::optional<QString> trash = trashToWatch(); trash && !paths.isEmpty())
        paths << *trash;
    m_folderWatcher->watch(paths);
}

} // namespace glimpsehold
