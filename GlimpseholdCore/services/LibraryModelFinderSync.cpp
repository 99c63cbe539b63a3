// Following the file manager: one watcher over the folders that hold saved
// files, and reconciling the records whose saved files were deleted there.

#include "services/LibraryModel.h"

#include "services/FolderWatcher.h"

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
    // The parent shows the saved folder itself vanishing, which a watch on
    // the folder alone would drop without a word.
    QStringList paths;
    for (const ScreenshotRecord &record : std::as_const(m_records)) {
        if (!record.exportInfo)
            continue;
        const QString &folder = record.exportInfo->folderPath;
        const QString parent = QFileInfo(folder).path();
        const QString path = parent == u"/"_qs || parent.isEmpty() || parent == u"."_qs ? folder : parent;
        if (QFileInfo::exists(path))
            paths << path;
    }
    m_folderWatcher->watch(paths);
}

} // namespace glimpsehold
