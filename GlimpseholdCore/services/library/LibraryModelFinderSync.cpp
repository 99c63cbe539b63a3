// Following the file manager: one watcher over the folders that hold saved
// files (and the Trash), records pointed at their files' new places, and
// the records whose saved files were deleted or trashed removed.
//
// What became of a saved file that is gone from its path:
// - the watcher saw it deleted, or moved into the Trash: deleted;
// - the watcher saw it moved to another watched folder (a rename in place
//   included): the record follows it at once;
// - the watcher saw it moved somewhere else: moved. It is looked for below
//   the home folder and followed when found; otherwise it is listed as
//   missing, and never removed;
// - nothing was seen (it went while the app was not running): it is looked
//   for nearby through its bookmark (refreshFileStatus), then below the home
//   folder and in the Trash. Found: followed; in the Trash, or not found
//   anywhere: deleted. A search that ran out of time decides nothing.

#include "services/library/LibraryModel.h"

#include "platform/FolderWatcher.h"
#include "platform/TrashLocations.h"
#include "services/app/Detached.h"
#include "services/library/ExportLocator.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QSet>

namespace glimpsehold {

namespace {

// The saved file at `path` itself, or one inside the folder at `path`.
bool isAtOrBelow(const QString &filePath, const QString &path)
{
    return filePath == path || (filePath.startsWith(path) && filePath.at(path.size()) == u'/');
}

QString trashFiles()
{
    return TrashLocations::homeTrash() + u"/files"_qs;
}

} // namespace

QCoro::Task<QList<QUuid>> LibraryModel::reconcileWithFinder()
{
    ++m_reconciliationsStarted;
    refreshFileStatus();
    // What is known of files that came back, or of records that went, is done with.
    m_deletedInFileManager.intersect(m_missingExports);
    m_movedAway.intersect(m_missingExports);
    searchHomeForMissingFiles();
    if (!m_syncsDeletionsWithFinder || m_store.isReadOnly())
        co_return {};

    // A file missing from a drive that is not plugged in was not deleted, nor
    // one that was moved; one not looked for yet waits for the search.
    QList<QUuid> deleted;
    for (const ScreenshotRecord &record : std::as_const(m_records)) {
        if (!record.exportInfo || !m_missingExports.contains(record.id) || m_busyIDs.contains(record.id)
            || m_movedAway.contains(record.id) || !volumeIsConnected(record.exportInfo->folderPath))
            continue;
        const std::optional<QByteArray> &bookmark = record.exportInfo->bookmark;
        const bool searchedInVain = bookmark && m_homeSearchMisses.value(*bookmark, false);
        if (m_deletedInFileManager.contains(record.id) || !bookmark || searchedInVain)
            deleted << record.id;
    }
    if (deleted.isEmpty())
        co_return {};
    try {
        QCoro::Task<TrashOutcome> removal = moveToTrash(deleted, RemovalReason::deletedInFinder);
        const TrashOutcome outcome = co_await std::move(removal);
        co_return outcome.removed;
    } catch (const std::exception &) {
        co_return {};
    }
}

void LibraryModel::followFolderEvents(const QList<FolderEvent> &events)
{
    QList<ScreenshotRecord> next = m_records;
    bool followed = false;
    for (const FolderEvent &event : events) {
        for (ScreenshotRecord &record : next) {
            if (!record.exportInfo || !isAtOrBelow(record.exportInfo->filePath, event.path))
                continue;
            switch (event.kind) {
            case FolderEvent::Kind::deleted:
                m_deletedInFileManager.insert(record.id);
                break;
            case FolderEvent::Kind::movedAway:
                m_movedAway.insert(record.id);
                break;
            case FolderEvent::Kind::moved:
                if (TrashLocations::isInTrash(event.destination)) {
                    m_deletedInFileManager.insert(record.id);
                } else {
                    // Renamed, or moved between saved folders: the record goes along.
                    record.exportInfo = ExportLocator::movedTo(
                        *record.exportInfo, event.destination + record.exportInfo->filePath.mid(event.path.size()));
                    m_movedAway.remove(record.id);
                    m_deletedInFileManager.remove(record.id);
                    followed = true;
                }
                break;
            case FolderEvent::Kind::created:
            case FolderEvent::Kind::arrived:
            case FolderEvent::Kind::overflow:
                break;
            }
        }
    }
    if (followed) {
        try {
            commit(std::move(next));
        } catch (const GlimpseholdError &) {
            // Not recorded: the bookmark finds the file again at the next refresh.
        }
    }
    reconcileWithFinder();
    // A batch may mean a watched folder went away or came back.
    updateWatchedFolders();
}

void LibraryModel::searchHomeForMissingFiles()
{
    if (m_isSearchingHome || m_store.isReadOnly())
        return;
    QHash<QUuid, QByteArray> wanted;
    for (const ScreenshotRecord &record : std::as_const(m_records)) {
        if (record.exportInfo && record.exportInfo->bookmark && m_missingExports.contains(record.id)
            && !m_homeSearchMisses.contains(*record.exportInfo->bookmark))
            wanted.insert(record.id, *record.exportInfo->bookmark);
    }
    if (wanted.isEmpty())
        return;
    m_isSearchingHome = true;
    searchHome(std::move(wanted));
}

QCoro::Task<> LibraryModel::searchHome(QHash<QUuid, QByteArray> wanted)
{
    // Held by value: the model may be gone when the search ends.
    const QPointer<LibraryModel> model(this);
    auto search = [wanted, home = QDir::homePath(), trash = trashFiles()] {
        return ExportLocator::searchHome(wanted, home, trash);
    };
    const ExportLocator::HomeSearch result = co_await detached(WorkPools::userInitiated(), std::move(search));
    if (!model)
        co_return;
    m_isSearchingHome = false;

    QList<ScreenshotRecord> next = m_records;
    bool followed = false;
    for (ScreenshotRecord &record : next) {
        const auto bookmark = wanted.constFind(record.id);
        // Only the record as it was when the search began, still missing its file.
        if (bookmark == wanted.cend() || !record.exportInfo || record.exportInfo->bookmark != *bookmark
            || QFileInfo::exists(record.exportInfo->filePath))
            continue;
        if (const auto found = result.found.constFind(record.id); found != result.found.cend()) {
            record.exportInfo = ExportLocator::movedTo(*record.exportInfo, *found);
            m_movedAway.remove(record.id);
            followed = true;
        } else if (result.trashed.contains(record.id)) {
            m_deletedInFileManager.insert(record.id);
        } else {
            // Not looked for again this run: a search that ran out of time decides nothing.
            m_homeSearchMisses.insert(*bookmark, result.isComplete);
        }
    }
    if (followed) {
        try {
            commit(std::move(next));
        } catch (const GlimpseholdError &) {
            // found again by the next search
        }
    }
    reconcileWithFinder();
}

void LibraryModel::startWatchingFinder()
{
    if (m_folderWatcher)
        return;
    // The watcher lives and dies with the model, and so does its pending batch.
    m_folderWatcher = std::make_shared<FolderWatcher>(
        [this](const QList<FolderEvent> &events) { followFolderEvents(events); }, *m_clock);
    updateWatchedFolders();
}

void LibraryModel::updateWatchedFolders()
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
    for (const ScreenshotRecord &record : std::as_const(m_records)) {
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
    if (!paths.isEmpty() && QFileInfo::exists(trashFiles()))
        paths << trashFiles();
    m_folderWatcher->watch(paths);
}

} // namespace glimpsehold
