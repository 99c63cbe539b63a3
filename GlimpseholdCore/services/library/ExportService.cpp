// Writing the user's saved files: a save of a record into a folder, and a
// missing saved file written again. The hidden file about to be written is
// noted in the export journal, the file is written and given its name, noted
// again, then recorded in the document: an interruption at any point leaves a
// file the next attempt or the next launch picks up (or clears, when it never
// got its name), never a record pointing at nothing.

#include "services/library/ExportService.h"

#include "models/FilenameRules.h"
#include "models/GlimpseholdError.h"
#include "models/PathNames.h"
#include "persistence/LibraryCoding.h"
#include "platform/time/Clock.h"
#include "platform/files/FileBookmark.h"
#include "platform/files/SystemErrors.h"
#include "services/app/Detached.h"
#include "services/library/BusyRecords.h"
#include "services/library/ExportWriter.h"
#include "services/library/IDClaim.h"
#include "services/library/LibraryFiles.h"
#include "services/library/LibraryRecords.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace glimpsehold {

namespace {

// The record's PNG bytes, and an earlier unrecorded write of them that can
// stand for this save.
struct PreparedSave {
    QByteArray png;
    QString sha256;
    std::optional<QString> reusedPath;
};

// Off the GUI thread. An edited file, or one written from an image that has
// changed since, is not this save.
PreparedSave prepareSave(const QString &original, const std::optional<PendingExport> &earlier)
{
    QByteArray png = ExportWriter::pngData(original);
    const QString digest = ExportWriter::sha256(png);
    if (earlier && earlier->sha256 == digest && ExportWriter::sha256OfFile(earlier->filePath) == digest)
        return {{}, digest, earlier->filePath};
    return {std::move(png), digest, std::nullopt};
}

// A folder deleted in the file manager is made again, with every missing
// folder above it; an existing one is fine.
void createFolder(const QString &folder, FileCalls &files)
{
    if (const int error = files.makeFolders(folder, 0777); error != 0)
        throw GlimpseholdError::writeFailed(folder, SystemErrors::sentence(-error));
}

// The journal is outside input: a planted entry could make any file a
// record's saved file, which a removal would then trash. An entry counts
// only for a plain file directly in its folder, named by its stem, holding
// the very bytes the record's own image gives and the entry recorded (an
// edited file is not this save either).
bool isOwnSave(const PendingExport &entry, const QString &original)
{
    const QString filePath = PathNames::standardized(entry.filePath);
    if (filePath != entry.filePath || PathNames::standardized(entry.folderPath) != entry.folderPath
        || PathNames::parentFolder(filePath) != entry.folderPath
        || !FilenameRules::filenameMatchesStem(PathNames::lastComponent(filePath), entry.stem)
        || !QFileInfo(filePath).isFile() || QFileInfo(filePath).isSymLink())
        return false;
    if (ExportWriter::sha256OfFile(filePath) != entry.sha256)
        return false;
    try {
        return ExportWriter::sha256(ExportWriter::pngData(original)) == entry.sha256;
    } catch (const GlimpseholdError &) {
        return false; // no image of its own to compare with
    }
}

// A hidden file a save or a rewrite was writing when the app stopped. Only
// a name we make, directly in the entry's folder, and never through a link.
void removeTemporaryFile(PendingExport &entry, FileCalls &files)
{
    if (!entry.temporaryPath)
        return;
    const QString path = PathNames::standardized(*entry.temporaryPath);
    entry.temporaryPath.reset();
    if (PathNames::parentFolder(path) != entry.folderPath
        || !ExportWriter::isTemporaryName(PathNames::lastComponent(path)))
        return;
    const QFileInfo file(path);
    if (file.isFile() && !file.isSymLink())
        files.unlink(QFile::encodeName(path));
}

// The file an entry's bytes went to, when the save was cut short after the
// file got its name but before that was noted: the first one named by the
// stem that holds those bytes.
std::optional<QString> fileGivenItsName(const PendingExport &entry)
{
    if (entry.sha256.isEmpty())
        return std::nullopt;
    const QDir folder(entry.folderPath);
    for (const QString &name : folder.entryList(QDir::Files | QDir::NoSymLinks | QDir::Hidden, QDir::Name)) {
        if (FilenameRules::filenameMatchesStem(name, entry.stem)
            && ExportWriter::sha256OfFile(folder.filePath(name)) == entry.sha256)
            return folder.filePath(name);
    }
    return std::nullopt;
}

} // namespace

ExportService::ExportService(LibraryRecords &records, BusyRecords &busy, const LibraryFiles &files, Clock &clock)
    : m_records(records),
      m_busy(busy),
      m_files(files),
      m_clock(clock),
      m_journal(files.directory.root(), *files.calls)
{
}

void ExportService::setFileCalls(FileCalls &files)
{
    m_journal = ExportJournal(m_files.directory.root(), files);
}

QDateTime ExportService::now() const
{
    return LibraryRecords::storedDate(m_clock.now());
}

void ExportService::setRestoring(const QUuid &id, bool restoring)
{
    if (restoring == isRestoring(id))
        return;
    if (restoring)
        m_restoringIDs.insert(id);
    else
        m_restoringIDs.remove(id);
    emit restoringIDsChanged();
}

QCoro::Task<QString> ExportService::exportRecord(QUuid id, QString stem, QString folder)
{
    m_records.requireWritable();
    const std::optional<ScreenshotRecord> found = m_records.record(id);
    if (!found || !found->isInInbox())
        throw GlimpseholdError::recordUnavailable();
    if (m_exportsInFlight.contains(id))
        throw GlimpseholdError::alreadySaving();
    const IDClaim inFlight(m_exportsInFlight, id);
    const IDClaim busy = m_busy.claim(id);

    const QString validStem = FilenameRules::validatedStem(stem);
    // An empty folder would standardize to the current folder: it names no folder.
    if (folder.isEmpty())
        throw GlimpseholdError::destinationMissing(folder);
    const QString folderPath = PathNames::standardized(folder);
    ExportWriter::checkDestination(folderPath, *m_files.calls);

    auto prepare = [original = m_files.directory.originalURL(*found),
                    earlier = reusablePendingExport(id, validStem, folderPath)] {
        return prepareSave(original, earlier);
    };
    PreparedSave prepared = co_await detached(*this, WorkPools::userInitiated(), std::move(prepare));
    QString path;
    if (prepared.reusedPath) {
        path = *prepared.reusedPath;
    } else {
        // Noted before the first byte is written: the next launch clears a
        // hidden file a crash left, and completes a save whose file got its name.
        const QString temporary = ExportWriter::temporaryPath(folderPath);
        notePendingExport(PendingExport{id, {}, folderPath, prepared.sha256, validStem, now(), temporary});
        auto write = [png = std::move(prepared.png), folderPath, validStem, temporary, files = m_files.calls] {
            return ExportWriter::writeExclusively(png, folderPath, validStem, {}, *files, temporary);
        };
        try {
            path = co_await detached(*this, WorkPools::userInitiated(), std::move(write));
        } catch (...) {
            dropPendingExport(id); // nothing was written
            throw;
        }
        // Before anything else, so a later attempt or launch can finish this save.
        notePendingExport(PendingExport{id, path, folderPath, prepared.sha256, validStem, now()});
    }

    // Other work ran during the write: record what the record is now.
    std::optional<ScreenshotRecord> saved = m_records.record(id);
    if (!saved || !saved->isInInbox())
        throw GlimpseholdError::recordUnavailable();
    saved->exportInfo = ExportInfo{path, folderPath, now(), FileBookmark::create(path)};
    saved->name = validStem;
    saved->draftDestinationPath.reset();
    try {
        m_records.commit(m_records.replacing(std::move(*saved)));
    } catch (const GlimpseholdError &error) {
        throw GlimpseholdError::exportNotRecorded(path, error.message());
    }

    dropPendingExport(id);
    emit savedInto(folderPath);
    co_return path;
}

std::optional<PendingExport> ExportService::reusablePendingExport(const QUuid &id, const QString &stem,
                                                                  const QString &folderPath) const
{
    std::optional<PendingExport> entry;
    if (const auto held = m_pendingExports.constFind(id); held != m_pendingExports.cend())
        entry = *held;
    else if (const ExportJournal::Entries journal = m_journal.load(); journal.contains(id))
        entry = journal.value(id);
    if (!entry || entry->folderPath != folderPath
        || !FilenameRules::filenameMatchesStem(PathNames::lastComponent(entry->filePath), stem))
        return std::nullopt;
    return entry;
}

void ExportService::forgetPendingExports(const QSet<QUuid> &ids)
{
    const qsizetype before = m_pendingExports.size();
    m_pendingExports.removeIf([&](const auto &entry) { return ids.contains(entry.key()); });
    if (m_pendingExports.size() != before)
        saveJournal();
}

void ExportService::notePendingExport(const PendingExport &entry)
{
    m_pendingExports.insert(entry.recordID, entry);
    saveJournal();
}

void ExportService::dropPendingExport(const QUuid &id)
{
    if (m_pendingExports.remove(id))
        saveJournal();
}

void ExportService::saveJournal()
{
    try {
        m_journal.save(m_pendingExports);
    } catch (const GlimpseholdError &) {
        // The entries stay in memory; the next save of the journal writes them.
    }
}

QCoro::Task<QString> ExportService::writeSavedFileAgain(QUuid id)
{
    m_records.requireWritable();
    // The file a running write makes is not yet recorded: a second write would find
    // the name taken and leave a copy beside it.
    if (isRestoring(id))
        co_return QString();
    const std::optional<ScreenshotRecord> found = m_records.record(id);
    if (!found || !found->exportInfo)
        throw GlimpseholdError::recordUnavailable();
    const ExportInfo missing = *found->exportInfo;
    const QString original = m_files.directory.originalURL(*found);
    if (!QFileInfo::exists(original))
        throw GlimpseholdError::unreadableImage(original);
    // Under an empty mount point the folders would be made on the system disk, hidden once the drive returns.
    if (!m_files.volumeIsConnected(missing.folderPath))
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

QCoro::Task<QString> ExportService::writeSavedFileAgainUnguarded(QUuid id, ExportInfo missing, QString original)
{
    const IDClaim busy = m_busy.claim(id);
    const QString stem = PathNames::baseName(missing.filePath);
    // Noted first, so the next launch clears the hidden file a crash would leave.
    const QString temporary = ExportWriter::temporaryPath(missing.folderPath);
    notePendingExport(PendingExport{id, {}, missing.folderPath, {}, stem, now(), temporary});
    auto write = [original, folder = missing.folderPath, stem, temporary, files = m_files.calls] {
        createFolder(folder, *files);
        return ExportWriter::writeExclusively(ExportWriter::pngData(original), folder, stem, {}, *files, temporary);
    };
    QString written;
    try {
        written = co_await detached(*this, WorkPools::userInitiated(), std::move(write));
    } catch (...) {
        dropPendingExport(id);
        throw;
    }
    dropPendingExport(id);

    std::optional<ScreenshotRecord> restored = m_records.record(id);
    if (!restored)
        throw GlimpseholdError::recordUnavailable();
    restored->exportInfo = ExportInfo{written, missing.folderPath, missing.savedAt, FileBookmark::create(written)};
    try {
        m_records.commit(m_records.replacing(std::move(*restored)));
    } catch (const GlimpseholdError &error) {
        throw GlimpseholdError::exportNotRecorded(written, error.message());
    }
    emit filesChanged({id});
    co_return written;
}

std::optional<QString> ExportService::completeInterruptedExports()
{
    const ExportJournal::Entries journal = m_journal.load();
    if (journal.isEmpty() || m_records.isReadOnly())
        return std::nullopt;

    QList<PendingExport> entries = journal.values();
    std::sort(entries.begin(), entries.end(), [](const PendingExport &a, const PendingExport &b) {
        if (a.writtenAt != b.writtenAt)
            return a.writtenAt < b.writtenAt;
        return LibraryCoding::uuidText(a.recordID) < LibraryCoding::uuidText(b.recordID);
    });

    QList<ScreenshotRecord> working = m_records.records();
    QList<PendingExport> completed;
    ExportJournal::Entries written;
    for (PendingExport entry : std::as_const(entries)) {
        removeTemporaryFile(entry, *m_files.calls);
        const auto found = std::find_if(working.begin(), working.end(),
                                        [&](const ScreenshotRecord &record) { return record.id == entry.recordID; });
        if (found == working.end() || !found->isInInbox())
            continue;
        // Cut short before it was noted again: the file may have its name already.
        if (entry.filePath.isEmpty())
            entry.filePath = fileGivenItsName(entry).value_or(QString());
        if (!isOwnSave(entry, m_files.directory.originalURL(*found)))
            continue;
        written.insert(entry.recordID, entry);
        found->exportInfo = ExportInfo{entry.filePath, entry.folderPath, entry.writtenAt,
                                       FileBookmark::create(entry.filePath)};
        found->name = entry.stem;
        found->draftDestinationPath.reset();
        completed << entry;
    }

    const auto clearJournal = [this] {
        try {
            m_journal.save({});
        } catch (const GlimpseholdError &) {
            // A journal left behind is read again at the next launch and finds nothing to do.
        }
    };
    if (completed.isEmpty()) {
        clearJournal();
        return std::nullopt;
    }
    try {
        m_records.commit(std::move(working));
    } catch (const GlimpseholdError &error) {
        // Saving one of these records again reuses its written file.
        m_pendingExports = written;
        return u"Some saved images could not be recorded in the library: "_qs + error.message();
    }
    clearJournal();
    for (const PendingExport &entry : completed)
        emit savedInto(entry.folderPath);
    return u"Finished saving %1 screenshot%2 that were interrupted."_qs.arg(QString::number(completed.size()),
                                                                         completed.size() == 1 ? u""_qs : u"s"_qs);
}

} // namespace glimpsehold
