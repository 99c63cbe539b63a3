// Missing originals and saved files: which are missing, following a moved
// saved file, finding one by hand, re-creating one from the library's copy.

#include "services/library/LibraryModel.h"

#include "models/PathNames.h"
#include "persistence/LibraryCoding.h"
#include "platform/FileBookmark.h"
#include "platform/SystemErrors.h"
#include "platform/VolumeRule.h"
#include "services/app/Detached.h"
#include "services/library/ExportLocator.h"
#include "services/library/ExportWriter.h"
#include "services/library/FileStatusLook.h"
#include "services/library/IDClaim.h"
#include "services/images/ImageInfo.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>

namespace glimpsehold {

namespace {

// A folder deleted in the file manager is made again, with every missing
// folder above it; an existing one is fine.
void createFolder(const QString &folder, FileCalls &files)
{
    if (const int error = files.makeFolders(folder, 0777); error != 0)
        throw GlimpseholdError::writeFailed(folder, SystemErrors::sentence(-error));
}

} // namespace

void LibraryModel::refreshFileStatus()
{
    // Newer than any look still on its way.
    m_fileLookApplied = ++m_fileLooksStarted;
    m_bookmarkMisses.revalidate();
    const auto lookNow = [this](const ScreenshotRecord &record) {
        return FileStatusLook::of(record, m_directory, &m_bookmarkMisses);
    };
    takeFileStatus(lookNow);
}

void LibraryModel::applyFileStatus(FileStatusLook look)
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
            || m_deletedInFileManager.contains(record.id))
            return FileStatusLook::of(record, m_directory, &m_bookmarkMisses);
        return look.statusOf(record.id);
    };
    takeFileStatus(lookNowIfChanged);
}

void LibraryModel::takeFileStatus(const std::function<FileStatusLook::Status(const ScreenshotRecord &)> &statusOf)
{
    QSet<QUuid> missingOriginals;
    QSet<QUuid> missingExports;
    // Copied only when a moved file is followed: a copy of a large library costs more than its checks.
    std::optional<QList<ScreenshotRecord>> followed;
    for (qsizetype i = 0; i < m_records.size(); ++i) {
        const ScreenshotRecord &record = m_records.at(i);
        FileStatusLook::Status status = statusOf(record);
        if (status.originalMissing)
            missingOriginals.insert(record.id);
        if (status.movedTo) {
            if (!followed)
                followed = m_records;
            (*followed)[i].exportInfo = std::move(status.movedTo);
        } else if (status.exportMissing) {
            missingExports.insert(record.id);
        }
    }
    if (followed) {
        try {
            commit(std::move(*followed));
        } catch (const GlimpseholdError &) {
            // The move is found again by the next refresh; meanwhile the file does not count as missing.
        }
    }
    setMissingOriginals(std::move(missingOriginals));
    setMissingExports(std::move(missingExports));
}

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
    refreshFileStatus();
}

QCoro::Task<QString> LibraryModel::restoreExport(QUuid id)
{
    requireWritable();
    const std::optional<ScreenshotRecord> found = record(id);
    if (!found || !found->exportInfo)
        throw GlimpseholdError::recordUnavailable();
    if (QFileInfo::exists(found->exportInfo->filePath))
        co_return found->exportInfo->filePath;
    QCoro::Task<QString> write = writeSavedFileAgain(id);
    const QString written = co_await std::move(write);
    co_return written;
}

QCoro::Task<QString> LibraryModel::writeSavedFileAgain(QUuid id)
{
    requireWritable();
    // The file a running write makes is not yet recorded: a second write would find
    // the name taken and leave a copy beside it.
    if (isRestoring(id))
        co_return QString();
    const std::optional<ScreenshotRecord> found = record(id);
    if (!found || !found->exportInfo)
        throw GlimpseholdError::recordUnavailable();
    const ExportInfo missing = *found->exportInfo;
    const QString original = originalURL(*found);
    if (!QFileInfo::exists(original))
        throw GlimpseholdError::unreadableImage(original);
    // Under an empty mount point the folders would be made on the system disk, hidden once the drive returns.
    if (!volumeIsConnected(missing.folderPath))
        throw GlimpseholdError::destinationMissing(missing.folderPath);

    setRestoring(id, true);
    try {
        QCoro::Task<QString> write = writeSavedFileAgainUnguarded(id, missing, original);
        const QString written = co_await std::move(write);
        setRestoring(id, false);
        co_return written;
    } catch (...) {
        setRestoring(id, false);
        throw;
    }
}

void LibraryModel::setRestoring(const QUuid &id, bool restoring)
{
    if (restoring == isRestoring(id))
        return;
    if (restoring)
        m_restoringIDs.insert(id);
    else
        m_restoringIDs.remove(id);
    emit restoringIDsChanged();
}

QCoro::Task<QString> LibraryModel::writeSavedFileAgainUnguarded(QUuid id, ExportInfo missing, QString original)
{
    const IDClaim busy(m_busyIDs, id);
    const QString stem = PathNames::baseName(missing.filePath);
    // Noted first, so the next launch clears the hidden file a crash would leave.
    const QString temporary = ExportWriter::temporaryPath(missing.folderPath);
    notePendingExport(PendingExport{id, {}, missing.folderPath, {}, stem, now(), temporary});
    auto write = [original, folder = missing.folderPath, stem, temporary, files = m_files] {
        createFolder(folder, *files);
        return ExportWriter::writeExclusively(ExportWriter::pngData(original), folder, stem, {}, *files, temporary);
    };
    QString written;
    try {
        written = co_await detached(WorkPools::userInitiated(), std::move(write));
    } catch (...) {
        dropPendingExport(id);
        throw;
    }
    dropPendingExport(id);

    std::optional<ScreenshotRecord> restored = record(id);
    if (!restored)
        throw GlimpseholdError::recordUnavailable();
    restored->exportInfo = ExportInfo{written, missing.folderPath, missing.savedAt, FileBookmark::create(written)};
    try {
        commit(replacing(std::move(*restored)));
    } catch (const GlimpseholdError &error) {
        throw GlimpseholdError::exportNotRecorded(written, error.message());
    }
    refreshFileStatus();
    co_return written;
}

QCoro::Task<LibraryModel::RestoreOutcome> LibraryModel::restoreMissingExports()
{
    QList<QUuid> ids = m_missingExports.values();
    std::sort(ids.begin(), ids.end(),
              [](const QUuid &a, const QUuid &b) { return LibraryCoding::uuidText(a) < LibraryCoding::uuidText(b); });
    RestoreOutcome outcome;
    for (const QUuid &id : ids) {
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
    refreshFileStatus();
    const std::optional<ScreenshotRecord> followed = record(id);
    if (followed && followed->exportInfo && QFileInfo::exists(followed->exportInfo->filePath))
        return followed->exportInfo->filePath;
    throw GlimpseholdError::exportMissing(PathNames::lastComponent(filePath));
}

FileStatusLook::Status FileStatusLook::of(const ScreenshotRecord &record, const LibraryDirectory &directory,
                                          BookmarkMisses *misses)
{
    Status status;
    status.originalMissing = !QFileInfo::exists(directory.originalURL(record));
    if (!record.exportInfo || QFileInfo::exists(record.exportInfo->filePath))
        return status;
    status.movedTo = ExportLocator::resolve(*record.exportInfo, misses);
    status.exportMissing = !status.movedTo;
    return status;
}

FileStatusLook FileStatusLook::ofAll(QList<ScreenshotRecord> records, const LibraryDirectory &directory,
                                     BookmarkMisses misses)
{
    FileStatusLook look;
    look.records = std::move(records);
    look.misses = std::move(misses);
    look.misses.revalidate();
    look.positions.reserve(look.records.size());
    for (qsizetype i = 0; i < look.records.size(); ++i) {
        const ScreenshotRecord &record = look.records.at(i);
        look.positions.insert(record.id, i);
        Status status = of(record, directory, &look.misses);
        if (status.originalMissing)
            look.missingOriginals.insert(record.id);
        if (status.exportMissing)
            look.missingExports.insert(record.id);
        if (status.movedTo)
            look.moved.insert(record.id, std::move(*status.movedTo));
    }
    return look;
}

FileStatusLook::Status FileStatusLook::statusOf(const QUuid &id) const
{
    Status status{missingOriginals.contains(id), missingExports.contains(id), std::nullopt};
    if (const auto moved = this->moved.constFind(id); moved != this->moved.cend())
        status.movedTo = *moved;
    return status;
}

const ScreenshotRecord *FileStatusLook::lookedAt(const QUuid &id) const
{
    const auto position = positions.constFind(id);
    return position == positions.cend() ? nullptr : &records.at(*position);
}

bool LibraryModel::volumeIsConnected(const QString &path) const
{
    return VolumeRule::isConnected(path, m_mountTable->current());
}

void LibraryModel::setMountTable(std::shared_ptr<MountTable> table)
{
    m_mountTable = std::move(table);
}

void LibraryModel::setFileCalls(FileCalls &files)
{
    m_files = &files;
    m_recordStore.setFileCalls(files);
    m_journal = ExportJournal(m_directory.root(), files);
    m_importer = ImageImportService(m_directory, files);
}

} // namespace glimpsehold
