// Saving a record into a folder. The file is written first, then noted in the
// export journal, then recorded in the document: an interruption at any point
// leaves a file the next attempt or the next launch picks up, never a record
// pointing at nothing.

#include "services/library/LibraryModel.h"

#include "models/FilenameRules.h"
#include "models/PathNames.h"
#include "platform/FileBookmark.h"
#include "services/app/Detached.h"
#include "services/library/ExportWriter.h"
#include "services/library/IDClaim.h"

namespace glimpsehold {

namespace {

// The file that stands for a save: written now, or an earlier write reused.
struct SavedFile {
    QString path;
    QString sha256;
    bool isReused = false;
};

// Off the GUI thread: the record's PNG bytes, then either the earlier file that
// still holds exactly those bytes or a new file under the first free name.
SavedFile writeOrReuse(const QString &original, const QString &folderPath, const QString &stem,
                       const std::optional<PendingExport> &earlier)
{
    const QByteArray png = ExportWriter::pngData(original);
    const QString digest = ExportWriter::sha256(png);
    // An edited file, or one written from an image that has changed since, is not this save.
    if (earlier && earlier->sha256 == digest && ExportWriter::sha256OfFile(earlier->filePath) == digest)
        return {earlier->filePath, digest, true};
    return {ExportWriter::writeExclusively(png, folderPath, stem), digest, false};
}

} // namespace

QCoro::Task<QString> LibraryModel::exportRecord(QUuid id, QString stem, QString folder)
{
    requireWritable();
    const std::optional<ScreenshotRecord> found = record(id);
    if (!found || !found->isInInbox())
        throw GlimpseholdError::recordUnavailable();
    if (m_exportsInFlight.contains(id))
        throw GlimpseholdError::alreadySaving();
    const IDClaim inFlight(m_exportsInFlight, id);
    const IDClaim busy(m_busyIDs, id);

    const QString validStem = FilenameRules::validatedStem(stem);
    // An empty folder would standardize to the current folder: it names no folder.
    if (folder.isEmpty())
        throw GlimpseholdError::destinationMissing(folder);
    const QString folderPath = PathNames::standardized(folder);
    ExportWriter::checkDestination(folderPath);

    auto write = [original = originalURL(*found), folderPath, validStem,
                  earlier = reusablePendingExport(id, validStem, folderPath)] {
        return writeOrReuse(original, folderPath, validStem, earlier);
    };
    const SavedFile file = co_await detached(WorkPools::userInitiated(), std::move(write));
    if (!file.isReused) {
        // Noted before anything else, so a later attempt or launch can finish this save.
        m_pendingExports.insert(id, PendingExport{id, file.path, folderPath, file.sha256, validStem, now()});
        saveJournal();
    }

    // Other work ran during the write: record what the record is now.
    std::optional<ScreenshotRecord> saved = record(id);
    if (!saved || !saved->isInInbox())
        throw GlimpseholdError::recordUnavailable();
    saved->exportInfo = ExportInfo{file.path, folderPath, now(), FileBookmark::create(file.path)};
    saved->name = validStem;
    saved->draftDestinationPath.reset();
    try {
        commit(replacing(std::move(*saved)));
    } catch (const GlimpseholdError &error) {
        throw GlimpseholdError::exportNotRecorded(file.path, error.message());
    }

    m_pendingExports.remove(id);
    saveJournal();
    rememberDestination(folderPath);
    co_return file.path;
}

std::optional<PendingExport> LibraryModel::reusablePendingExport(const QUuid &id, const QString &stem,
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

void LibraryModel::forgetPendingExports(const QSet<QUuid> &ids)
{
    const qsizetype before = m_pendingExports.size();
    m_pendingExports.removeIf([&](const auto &entry) { return ids.contains(entry.key()); });
    if (m_pendingExports.size() != before)
        saveJournal();
}

void LibraryModel::saveJournal()
{
    try {
        m_journal.save(m_pendingExports);
    } catch (const GlimpseholdError &) {
        // The entries stay in memory; the next save of the journal writes them.
    }
}

} // namespace glimpsehold
