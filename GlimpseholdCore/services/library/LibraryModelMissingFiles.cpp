// What the user does about a missing saved file: finding it by hand,
// writing it again from the library's copy, opening it wherever it went;
// and the volumes and file calls the model's writes go through. Which files
// are missing is FinderSync's to say.

#include "services/library/LibraryModel.h"

#include "models/PathNames.h"
#include "persistence/LibraryCoding.h"
#include "platform/VolumeRule.h"
#include "services/library/ExportLocator.h"
#include "services/library/ExportService.h"
#include "services/library/FinderSync.h"
#include "services/images/ImageInfo.h"

#include <QFileInfo>

#include <algorithm>

namespace glimpsehold {

// Points a record at the file the user picked. Both checks throw before anything is changed, so a
// record without a saved file, or a path that holds no image, leaves the document as it was.
void LibraryModel::locateExport(const QUuid &id, const QString &path)
{
    requireWritable();
    std::optional<ScreenshotRecord> located = record(id);
    if (!located || !located->exportInfo)
        throw GlimpseholdError::recordUnavailable();
    // An empty path would standardize to the current folder.
    const QString filePath = path.isEmpty() ? path : PathNames::standardized(path);
    if (filePath.isEmpty() || !ImageInfo::detectedType(filePath))
        throw GlimpseholdError::notAnImageFile(filePath);

    located->exportInfo = ExportLocator::movedTo(*located->exportInfo, filePath);
    commit(replacing(std::move(*located)));
    // After the commit, so the missing files are judged by the new path.
    refreshFileStatus();
}

// The id is taken by value because the coroutine may still need it after the caller's own variable
// is gone.
QCoro::Task<QString> LibraryModel::restoreExport(QUuid id)
{
    requireWritable();
    const std::optional<ScreenshotRecord> found = record(id);
    if (!found || !found->exportInfo)
        throw GlimpseholdError::recordUnavailable();
    // A file already at the recorded path is returned as it is, so no second copy gets written.
    if (QFileInfo::exists(found->exportInfo->filePath)) {
        if (m_missingExports.contains(id))
            m_finderSync->refreshFileStatus({id}); // back since it was looked at
        co_return found->exportInfo->filePath;
    }
    QCoro::Task<QString> write = m_exports->writeSavedFileAgain(id);
    const QString written = co_await std::move(write);
    co_return written;
}

void LibraryModel::setRestoring(const QUuid &id, bool restoring)
{
    // Setting the state it already has emits nothing, so listeners hear only real changes.
    if (restoring == isRestoring(id))
        return;
    if (restoring)
        m_restoringIDs.insert(id);
    else
        m_restoringIDs.remove(id);
    emit restoringIDsChanged();
}

QCoro::Task<LibraryModel::RestoreOutcome> LibraryModel::restoreMissingExports()
{
    // A copy of the ids, since the set can change while a restore is awaited. Sorting gives the
    // same order each time, which a hash would not.
    QList<QUuid> ids = m_missingExports.values();
    std::sort(ids.begin(), ids.end(),
              [](const QUuid &a, const QUuid &b) { return LibraryCoding::uuidText(a) < LibraryCoding::uuidText(b); });
    RestoreOutcome outcome;
    for (const QUuid &id : ids) {
        // Caught per record, so one failure does not stop the rest. With three ids where one is
        // written, one throws and one comes back empty, the outcome is one restored and one
        // failure.
        try {
            QCoro::Task<QString> restore = restoreExport(id);
            const QString written = co_await std::move(restore);
            if (written.isEmpty())
                continue; // a restore already running writes it
            ++outcome.restored;
        } catch (const std::exception &error) {
            outcome.failures << describe(error);
        }
    }
    co_return outcome;
}

QString LibraryModel::existingExportURL(const QUuid &id)
{
    const std::optional<ScreenshotRecord> found = record(id);
    if (!found || !found->exportInfo)
        throw GlimpseholdError::recordUnavailable();
    const QString filePath = found->exportInfo->filePath;
    if (QFileInfo::exists(filePath))
        return filePath;
    // The refresh may update the record's path, and `found` is a copy from before it, so the
    // record is looked up again.
    refreshFileStatus();
    const std::optional<ScreenshotRecord> followed = record(id);
    if (followed && followed->exportInfo && QFileInfo::exists(followed->exportInfo->filePath))
        return followed->exportInfo->filePath;
    throw GlimpseholdError::exportMissing(PathNames::lastComponent(filePath));
}

bool LibraryModel::volumeIsConnected(const QString &path) const
{
    return VolumeRule::isConnected(path, m_mountTable->current());
}

void LibraryModel::setMountTable(std::shared_ptr<MountTable> table)
{
    m_mountTable = std::move(table);
}

// Only the address is kept, so `files` must outlive its use here. The importer is built anew
// because it was given its file calls when constructed.
void LibraryModel::setFileCalls(FileCalls &files)
{
    m_files = &files;
    m_recordStore.setFileCalls(files);
    m_exports->setFileCalls(files);
    m_importer = ImageImportService(m_directory, files);
}

} // namespace glimpsehold
