// Saving a record into a folder. The hidden file about to be written is noted
// in the export journal, the file is written and given its name, noted again,
// then recorded in the document: an interruption at any point leaves a file
// the next attempt or the next launch picks up (or clears, when it never got
// its name), never a record pointing at nothing.

#include "services/library/LibraryModel.h"

#include "models/FilenameRules.h"
#include "models/PathNames.h"
#include "platform/FileBookmark.h"
#include "services/app/Detached.h"
#include "services/library/ExportWriter.h"
#include "services/library/IDClaim.h"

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
    ExportWriter::checkDestination(folderPath, *m_files);

    auto prepare = [original = originalURL(*found), earlier = reusablePendingExport(id, validStem, folderPath)] {
        return prepareSave(original, earlier);
    };
    PreparedSave prepared = co_await detached(WorkPools::userInitiated(), std::move(prepare));
    QString path;
    if (prepared.reusedPath) {
        path = *prepared.reusedPath;
    } else {
        // Noted before the first byte is written: the next launch clears a
        // hidden file a crash left, and completes a save whose file got its name.
        const QString temporary = ExportWriter::temporaryPath(folderPath);
        notePendingExport(PendingExport{id, {}, folderPath, prepared.sha256, validStem, now(), temporary});
        auto write = [png = std::move(prepared.png), folderPath, validStem, temporary, files = m_files] {
            return ExportWriter::writeExclusively(png, folderPath, validStem, {}, *files, temporary);
        };
        try {
            path = co_await detached(WorkPools::userInitiated(), std::move(write));
        } catch (...) {
            dropPendingExport(id); // nothing was written
            throw;
        }
        // Before anything else, so a later attempt or launch can finish this save.
        notePendingExport(PendingExport{id, path, folderPath, prepared.sha256, validStem, now()});
    }

    // Other work ran during the write: record what the record is now.
    std::optional<ScreenshotRecord> saved = record(id);
    if (!saved || !saved->isInInbox())
        throw GlimpseholdError::recordUnavailable();
    saved->exportInfo = ExportInfo{path, folderPath, now(), FileBookmark::create(path)};
    saved->name = validStem;
    saved->draftDestinationPath.reset();
    try {
        commit(replacing(std::move(*saved)));
    } catch (const GlimpseholdError &error) {
        throw GlimpseholdError::exportNotRecorded(path, error.message());
    }

    dropPendingExport(id);
    rememberDestination(folderPath);
    co_return path;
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

void LibraryModel::notePendingExport(const PendingExport &entry)
{
    m_pendingExports.insert(entry.recordID, entry);
    saveJournal();
}

void LibraryModel::dropPendingExport(const QUuid &id)
{
    if (m_pendingExports.remove(id))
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
