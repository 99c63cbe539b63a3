// Following the file manager: one watcher over the folders that hold saved
// files, and reconciling the records whose saved files were deleted there.

#include "services/library/LibraryModel.h"

#include "services/library/FolderWatcher.h"

#include <QFileInfo>

namespace glimpsehold {

QList<QUuid> LibraryModel::reconcileWithFinder()
{
    refreshFileStatus();
    if (!m_syncsDeletionsWithFinder || m_store.isReadOnly())
        return {};

    // A file missing from a drive that is not plugged in was not deleted.
    QList<QUuid> deleted;
    for (const ScreenshotRecord &record : std::as_const(m_records)) {
        if (record.exportInfo && m_missingExports.contains(record.id) && !m_busyIDs.contains(record.id)
            && volumeIsConnected(record.exportInfo->folderPath))
            deleted << record.id;
    }
    if (deleted.isEmpty())
        return {};
    try {
        return moveToTrash(deleted, RemovalReason::deletedInFinder).removed;
    } catch (const std::exception &) {
        return {};
    }
}

void LibraryModel::startWatchingFinder()
{
    if (m_folderWatcher)
        return;
    // The watcher lives and dies with the model, and so does its pending batch.
    m_folderWatcher = std::make_shared<FolderWatcher>(
        [this] {
            reconcileWithFinder();
            // A batch may mean a watched folder went away or came back.
            updateWatchedFolders();
        },
        *m_clock);
    updateWatchedFolders();
}

void LibraryModel::updateWatchedFolders()
{
    if (!m_folderWatcher)
        return;
    // Each saved folder and its parent: a watch sees only its own folder's
    // entries, and a deleted folder drops out of the watch without a word,
    // so its removal shows in the parent. The root is too broad to watch.
    QStringList paths;
    for (const ScreenshotRecord &record : std::as_const(m_records)) {
        if (!record.exportInfo)
            continue;
        const QString &folder = record.exportInfo->folderPath;
        const QString parent = QFileInfo(folder).path();
        for (const QString &path : {folder, parent}) {
            if (path != u"/"_qs && QFileInfo::exists(path))
                paths << path;
        }
    }
    m_folderWatcher->watch(paths);
}

} // namespace glimpsehold
