// Loading the library at start-up and the repairs of what an earlier run left
// unfinished. Each repair changes nothing in a read-only library and, when
// its write fails, leaves memory and files as they were so the next launch
// tries again.

#include "services/library/LibraryModel.h"

#include "models/CaptureNumbering.h"
#include "models/DefaultNames.h"
#include "models/FilenameRules.h"
#include "models/PathNames.h"
#include "persistence/LibraryCoding.h"
#include "persistence/LibraryFileError.h"
#include "platform/AtomicFile.h"
#include "platform/FileBookmark.h"
#include "platform/FolderListing.h"
#include "platform/TemporaryNames.h"
#include "services/library/ExportWriter.h"
#include "services/library/IDClaim.h"
#include "services/library/RemovalService.h"
#include "services/images/ImageInfo.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QVarLengthArray>
#include <QTimeZone>

#include <algorithm>

namespace glimpsehold {

namespace {

QString plural(qsizetype count)
{
    return count == 1 ? QString() : u"s"_qs;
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

void LibraryModel::load(FileCheck fileCheck, const std::shared_ptr<LibraryPreread> &preread)
{
    LibraryStore::LoadOutcome loaded;
    try {
        loaded = m_recordStore.load(preread);
    } catch (const std::exception &error) {
        setRecords({});
        setPresentedError(PresentableError(u"Could Not Open Library"_qs, describe(error)));
        return;
    }
    setRecords(std::move(loaded.records));
    removeCrashLeftovers();
    const QList<QUuid> savedFilesToWrite = m_removal->recoverInterruptedTrash();

    QStringList notices;
    if (loaded.notice)
        notices << *loaded.notice;
    if (std::optional<QString> notice = m_directory.makePrivate())
        notices << *notice;
    // In this order: a completed save may name a record, numbering sees the recovered images.
    if (std::optional<QString> notice = completeInterruptedExports())
        notices << *notice;
    if (std::optional<QString> notice = recoverOrphanedOriginals())
        notices << *notice;
    if (std::optional<QString> notice = assignCaptureNumbers())
        notices << *notice;

    if (fileCheck == FileCheck::now)
        refreshFileStatus();
    if (!notices.isEmpty())
        setPresentedError(PresentableError(u"Library Notice"_qs, notices.join(u"\n\n"_qs)));
    // Only now: writing them notes their hidden files in the journal, which the
    // repairs above had to read as the earlier run left it.
    if (!savedFilesToWrite.isEmpty())
        m_removal->rewriteSavedFiles(savedFilesToWrite, IDClaim::all(m_busyIDs, savedFilesToWrite));
}

void LibraryModel::removeCrashLeftovers()
{
    if (m_recordStore.isReadOnly())
        return;
    // Only names we make, only plain files (never through a link).
    // What QSaveFile left beside a file of ours ("<file>.XXXXXX") before AtomicFile wrote them.
    static const QRegularExpression olderTail(u"^[A-Za-z0-9]{6}$"_qs);
    const QStringList &files = LibraryDirectory::fileNames();
    const QDir root(m_directory.root());
    for (QDirIterator names(root.path(), QDir::Files | QDir::Hidden | QDir::NoSymLinks); names.hasNext();) {
        const QString name = names.nextFileInfo().fileName();
        const bool isOurs = std::any_of(files.cbegin(), files.cend(), [&](const QString &file) {
            return AtomicFile::isTemporaryName(name, file)
                || (name.startsWith(file + u'.') && olderTail.match(name.mid(file.size() + 1)).hasMatch());
        });
        if (isOurs)
            m_files->unlink(QFile::encodeName(root.filePath(name)));
    }
}

std::optional<QString> LibraryModel::completeInterruptedExports()
{
    const ExportJournal::Entries journal = m_journal.load();
    if (journal.isEmpty() || m_recordStore.isReadOnly())
        return std::nullopt;

    QList<PendingExport> entries = journal.values();
    std::sort(entries.begin(), entries.end(), [](const PendingExport &a, const PendingExport &b) {
        if (a.writtenAt != b.writtenAt)
            return a.writtenAt < b.writtenAt;
        return LibraryCoding::uuidText(a.recordID) < LibraryCoding::uuidText(b.recordID);
    });

    QList<ScreenshotRecord> working = m_records;
    QList<PendingExport> completed;
    ExportJournal::Entries written;
    for (PendingExport entry : std::as_const(entries)) {
        removeTemporaryFile(entry, *m_files);
        const auto found = std::find_if(working.begin(), working.end(),
                                        [&](const ScreenshotRecord &record) { return record.id == entry.recordID; });
        if (found == working.end() || !found->isInInbox())
            continue;
        // Cut short before it was noted again: the file may have its name already.
        if (entry.filePath.isEmpty())
            entry.filePath = fileGivenItsName(entry).value_or(QString());
        if (!isOwnSave(entry, originalURL(*found)))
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
        commit(std::move(working));
    } catch (const GlimpseholdError &error) {
        // Saving one of these records again reuses its written file.
        m_pendingExports = written;
        return u"Some saved images could not be recorded in the library: "_qs + error.message();
    }
    clearJournal();
    for (const PendingExport &entry : completed)
        rememberDestination(entry.folderPath);
    return u"Finished saving %1 screenshot%2 that were interrupted."_qs.arg(QString::number(completed.size()),
                                                                         plural(completed.size()));
}

std::optional<QString> LibraryModel::recoverOrphanedOriginals()
{
    if (m_recordStore.isReadOnly())
        return std::nullopt;

    // Views into the records, which stay as they are while the folder is read.
    QSet<QStringView> knownNames;
    knownNames.reserve(m_records.size());
    for (const ScreenshotRecord &record : m_records)
        knownNames.insert(record.storedFilename);

    // One listing of a folder that holds thousands of names in a large library,
    // unsorted; only the few unknown names are sorted. Hidden files are never
    // images: a capture's or an import's bytes before they took their name
    // (".<UUID>.tmp") are what a crash left, and go.
    const QDir originals(m_directory.originals());
    const QByteArray folder = QFile::encodeName(originals.path());
    QStringList unknown;
    QStringDecoder decoder(QStringDecoder::System);
    QVarLengthArray<QChar, 256> decoded;
    using Kind = FolderListing::Entry::Kind;
    FolderListing::visit(folder, [&](const char *bytes, Kind kind) {
        // Decoded without a string of its own: almost every name is known.
        const QByteArrayView encoded(bytes);
        decoded.resize(decoder.requiredSpace(encoded.size()));
        const QStringView name(decoded.data(), decoder.appendToBuffer(decoded.data(), encoded) - decoded.data());
        decoder.resetState();
        if (!name.startsWith(u'.')) {
            const bool isFile =
                kind == Kind::file || (kind == Kind::link && QFileInfo(originals.filePath(name.toString())).isFile());
            if (isFile && !knownNames.contains(name))
                unknown << name.toString();
        } else if (kind == Kind::file && TemporaryNames::matches(name, {})) {
            m_files->unlink(folder + '/' + bytes);
        }
    });
    std::sort(unknown.begin(), unknown.end());

    QList<ScreenshotRecord> recovered;
    QSet<QUuid> takenIDs; // by the images taken back
    for (const QString &name : std::as_const(unknown)) {
        const QFileInfo file(m_directory.originals() + u'/' + name);
        const std::optional<QSize> size = ImageInfo::pixelSize(file.filePath());
        if (!size)
            continue;

        // A capture whose recording failed is named by its id; keep it, unless a
        // record (or an image taken back just now) already has it.
        const std::optional<QUuid> named = LibraryCoding::parseUuid(PathNames::baseName(name).toStdString());
        const QUuid id = named && !m_positions.contains(*named) && !takenIDs.contains(*named) ? *named
                                                                                               : QUuid::createUuid();
        takenIDs.insert(id);

        const QDateTime birth = file.birthTime();
        ScreenshotRecord record;
        record.id = id;
        record.createdAt = storedDate(birth.isValid() ? birth : now());
        record.origin = ScreenshotOrigin{ScreenshotOrigin::Kind::captured, std::nullopt, std::nullopt};
        record.storedFilename = name;
        record.pixelWidth = size->width();
        record.pixelHeight = size->height();
        record.name = DefaultNames::screenshot(record.createdAt, QTimeZone::systemTimeZone());
        recovered << record;
    }
    if (recovered.isEmpty())
        return std::nullopt;

    try {
        commit(m_records + recovered);
    } catch (const GlimpseholdError &error) {
        return u"Found %1 unrecorded screenshot(s) but could not add them: "_qs.arg(recovered.size())
            + error.message();
    }
    return u"Recovered %1 screenshot%2 into the Inbox."_qs.arg(QString::number(recovered.size()), plural(recovered.size()));
}

std::optional<QString> LibraryModel::assignCaptureNumbers()
{
    if (m_recordStore.isReadOnly())
        return std::nullopt;
    std::optional<QList<ScreenshotRecord>> numbered = CaptureNumbering::numbered(m_records);
    if (!numbered)
        return std::nullopt;
    try {
        commit(std::move(*numbered));
    } catch (const GlimpseholdError &error) {
        return u"Capture labels could not be saved: "_qs + error.message();
    }
    return std::nullopt;
}

} // namespace glimpsehold
