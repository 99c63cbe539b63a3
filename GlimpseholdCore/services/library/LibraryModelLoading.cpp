// Loading the library at start-up and the repairs of what an earlier run left
// unfinished. Each repair changes nothing in a read-only library and, when
// its write fails, leaves memory and files as they were so the next launch
// tries again.

#include "services/library/LibraryModel.h"

#include "models/CaptureNumbering.h"
#include "models/DefaultNames.h"
#include "models/PathNames.h"
#include "persistence/ImportJournal.h"
#include "persistence/LibraryCoding.h"
#include "persistence/LibraryFileError.h"
#include "platform/files/AtomicFile.h"
#include "services/library/ExportService.h"
#include "services/library/IDClaim.h"
#include "services/library/RemovalService.h"
#include "services/images/ImageInfo.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QTimeZone>

#include <algorithm>

namespace glimpsehold {

namespace {

QString plural(qsizetype count)
{
    return count == 1 ? QString() : u"s"_qs;
}

} // namespace

void LibraryModel::load(FileCheck fileCheck, const std::shared_ptr<LibraryPreread> &preread)
{
    const QScopedValueRollback<bool> loading(m_isLoading, true);
    LibraryStore::LoadOutcome loaded;
    try {
        loaded = m_recordStore.load(preread);
    } catch (const std::exception &error) {
        setRecords({});
        setPresentedError(PresentableError(u"Could Not Open Library"_qs, describe(error)));
        return;
    }
    // The preread's look at "Originals", when it holds for these records.
    std::optional<UnrecordedOriginals> unrecorded = preread ? preread->takeUnrecordedOriginals() : std::nullopt;
    const QList<ScreenshotRecord> asLoaded = loaded.records; // shared: tells whether a repair changed them
    setRecords(std::move(loaded.records));
    removeCrashLeftovers();
    const QList<QUuid> savedFilesToWrite = m_removal->recoverInterruptedTrash();

    QStringList notices;
    if (loaded.notice)
        notices << *loaded.notice;
    if (std::optional<QString> notice = m_files.directory.makePrivate())
        notices << *notice;
    // In this order: a completed save may name a record, numbering sees the recovered images.
    if (std::optional<QString> notice = m_exports->completeInterruptedExports())
        notices << *notice;
    if (!unrecorded || !m_records.isSharedWith(asLoaded))
        unrecorded = UnrecordedOriginals::find(m_files.directory.originals(), m_records);
    if (std::optional<QString> notice = recoverOrphanedOriginals(*unrecorded))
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
        m_removal->rewriteSavedFiles(savedFilesToWrite, m_busy.claimAll(savedFilesToWrite));
}

void LibraryModel::removeCrashLeftovers()
{
    if (m_recordStore.isReadOnly())
        return;
    // Only names we make, only plain files (never through a link).
    // What QSaveFile left beside a file of ours ("<file>.XXXXXX") before AtomicFile wrote them.
    static const QRegularExpression olderTail(u"^[A-Za-z0-9]{6}$"_qs);
    const QStringList &files = LibraryDirectory::fileNames();
    const QDir root(m_files.directory.root());
    for (QDirIterator names(root.path(), QDir::Files | QDir::Hidden | QDir::NoSymLinks); names.hasNext();) {
        const QString name = names.nextFileInfo().fileName();
        const bool isOurs = std::any_of(files.cbegin(), files.cend(), [&](const QString &file) {
            return AtomicFile::isTemporaryName(name, file)
                || (name.startsWith(file + u'.') && olderTail.match(name.mid(file.size() + 1)).hasMatch());
        });
        if (isOurs)
            m_files.calls->unlink(QFile::encodeName(root.filePath(name)));
    }
}

std::optional<QString> LibraryModel::recoverOrphanedOriginals(const UnrecordedOriginals &unrecorded)
{
    if (m_recordStore.isReadOnly())
        return std::nullopt;

    // Hidden files are never images: a capture's or an import's bytes before
    // they took their name are what a crash left, and go.
    const QByteArray folder = QFile::encodeName(m_files.directory.originals());
    for (const QByteArray &leftover : unrecorded.leftovers)
        m_files.calls->unlink(folder + '/' + leftover);

    // What an import copied before a crash, with the names the records had.
    const ImportJournal importJournal(m_files.directory.root(), *m_files.calls);
    const QHash<QString, ScreenshotRecord> imported = importJournal.load();

    QList<ScreenshotRecord> recovered;
    QSet<QUuid> takenIDs; // by the images taken back
    for (const QString &name : unrecorded.images) {
        const QFileInfo file(m_files.directory.originals() + u'/' + name);
        const std::optional<QSize> size = ImageInfo::pixelSize(file.filePath());
        if (!size)
            continue;
        const auto journaled = imported.constFind(name);
        const bool wasImported = journaled != imported.cend();

        // A capture whose recording failed is named by its id, an import's copy
        // by its journal; keep it, unless a record (or an image taken back just
        // now) already has it.
        const std::optional<QUuid> named = wasImported
            ? std::optional(journaled->id)
            : LibraryCoding::parseUuid(PathNames::baseName(name).toStdString());
        const QUuid id = named && !named->isNull() && !m_positions.contains(*named) && !takenIDs.contains(*named)
            ? *named
            : QUuid::createUuid();
        takenIDs.insert(id);

        ScreenshotRecord record;
        record.id = id;
        record.storedFilename = name;
        record.pixelWidth = size->width();
        record.pixelHeight = size->height();
        if (wasImported) {
            // Only what the import gave it: it was an Inbox record with nothing else yet.
            record.createdAt = storedDate(journaled->createdAt);
            record.origin = journaled->origin;
            record.name = journaled->name;
        } else {
            const QDateTime birth = file.birthTime();
            record.createdAt = storedDate(birth.isValid() ? birth : now());
            record.origin = ScreenshotOrigin{ScreenshotOrigin::Kind::captured, std::nullopt, std::nullopt};
            record.name = DefaultNames::screenshot(record.createdAt, QTimeZone::systemTimeZone());
        }
        recovered << record;
    }
    if (recovered.isEmpty()) {
        importJournal.remove(); // no import runs at the launch: what it names is recorded, or gone
        return std::nullopt;
    }

    try {
        commit(m_records + recovered);
    } catch (const GlimpseholdError &error) {
        return u"Found %1 unrecorded screenshot(s) but could not add them: "_qs.arg(recovered.size())
            + error.message();
    }
    importJournal.remove();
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
