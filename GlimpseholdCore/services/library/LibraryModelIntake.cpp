// Bringing images into the library and keeping the user's drafts. Image files
// are written before the document: an interruption leaves at most an image
// without a record, which the next launch takes back into the Inbox.

#include "services/library/LibraryModel.h"

#include "models/CaptureNumbering.h"
#include "models/PathNames.h"
#include "persistence/ImportJournal.h"
#include "persistence/LibraryCoding.h"
#include "services/app/Detached.h"
#include "services/library/ExportWriter.h"
#include "services/images/ImageClipboard.h"
#include "services/images/PNGWriter.h"

#include <QFile>

#include <algorithm>

namespace glimpsehold {

QCoro::Task<ScreenshotRecord> LibraryModel::addCapture(QImage image, CaptureMode mode,
                                                       std::optional<SourceApp> sourceApp, QDateTime at)
{
    requireWritable();
    m_directory.createIfNeeded();
    const QUuid id = QUuid::createUuid();
    const QString fileName = QString::fromLatin1(LibraryCoding::uuidText(id)) + u".png"_qs;
    const QString destination = m_directory.originals() + u'/' + fileName;

    // The image goes with its write, before the record announces it and its
    // text is read: a screen's grab may be the capture's largest buffer.
    const QSize size = image.size();
    // Named, not a temporary of the co_await expression: g++ 12 destroys such temporaries twice.
    auto write = [image = std::move(image), destination, files = m_files] {
        PNGWriter::write(image, destination, *files);
    };
    co_await detached(*this, WorkPools::userInitiated(), std::move(write));

    // Other work ran while the PNG was written: number the capture from the records as they are now.
    ScreenshotRecord record;
    record.id = id;
    record.createdAt = storedDate(at);
    record.origin = ScreenshotOrigin::captured(mode);
    record.storedFilename = fileName;
    record.pixelWidth = size.width();
    record.pixelHeight = size.height();
    record.captureNumber = CaptureNumbering::next(m_records);
    record.sourceApp = std::move(sourceApp);
    try {
        commit(m_records + QList{record});
    } catch (const GlimpseholdError &error) {
        // The PNG stays: the next launch takes it back into the Inbox.
        throw GlimpseholdError::captureNotRecorded(destination, error.message());
    }
    co_return record;
}

QCoro::Task<QList<ScreenshotRecord>> LibraryModel::importImages(QStringList paths)
{
    try {
        requireWritable();
    } catch (const GlimpseholdError &error) {
        setPresentedError(PresentableError(u"Import Unavailable"_qs, error.message()));
        co_return {};
    }

    // Copying and checking a large image takes a while: one file at a time,
    // off the GUI thread, with the progress shown for a long import. The
    // copies are recorded in the document in batches, and each one's record
    // in the import journal before the copy takes its name: the next launch
    // takes back what a crash left unrecorded with its name and date.
    QList<ScreenshotRecord> added;
    QList<ScreenshotRecord> pending; // copied, not yet in the document
    Duration pendingSince{};
    QStringList failures;
    // Records the pending copies; false when the document could not be written.
    const auto recordPending = [&]() -> bool {
        if (pending.isEmpty())
            return true;
        // The copies' names reach the disk before the document names them.
        m_files->syncFolder(QFile::encodeName(m_directory.originals()));
        try {
            // Other work ran meanwhile: the records as they are now.
            commit(m_records + pending);
            added += pending;
            pending.clear();
            return true;
        } catch (const GlimpseholdError &error) {
            // No record names these copies: take them away again.
            for (const ScreenshotRecord &record : std::as_const(pending))
                m_files->unlink(QFile::encodeName(originalURL(record)));
            pending.clear();
            failures << error.message();
            return false;
        }
    };
    changeImportProgress(0, paths.size());
    const ImportJournal journal(m_directory.root(), *m_files);
    qsizetype done = 0;
    bool recording = true;
    for (const QString &path : std::as_const(paths)) {
        const QDateTime at = now();
        auto copy = [importer = m_importer, path, journal, at] {
            const auto note = [&](const ScreenshotRecord &record) {
                ScreenshotRecord dated = record;
                dated.createdAt = at;
                return journal.append(dated);
            };
            return importer.importImage(path, note);
        };
        try {
            ScreenshotRecord record = co_await detached(*this, WorkPools::userInitiated(), std::move(copy));
            record.createdAt = at;
            if (pending.isEmpty())
                pendingSince = m_clock->monotonic();
            pending << record;
        } catch (const std::exception &error) {
            failures << describe(error);
        }
        ++done;
        changeImportProgress(1, 0);
        if (pending.size() >= importBatchSize
            || (!pending.isEmpty() && m_clock->monotonic() - pendingSince >= importBatchInterval)) {
            recording = recordPending();
            // The document cannot be written: the files left would only be copied to be taken away.
            if (!recording)
                break;
        }
    }
    if (recording)
        recordPending();
    changeImportProgress(-done, -paths.size());
    // Every copy of every import is in the document, or taken away again.
    if (!m_importProgress)
        journal.remove();

    if (!failures.isEmpty()) {
        // Judged by what was added: a failed document write adds nothing, whatever the count of messages.
        const QString title = added.isEmpty() ? u"Import Failed"_qs : u"Some Images Were Not Imported"_qs;
        setPresentedError(PresentableError(title, failures.join(u'\n')));
    }
    co_return added;
}

void LibraryModel::updateDraft(const QUuid &id, const std::optional<QString> &name, const std::optional<QString> &note,
                               const DraftDestination &destination)
{
    requireWritable();
    const auto found = std::find_if(m_records.cbegin(), m_records.cend(),
                                    [&](const ScreenshotRecord &record) { return record.id == id; });
    if (found == m_records.cend() || !found->isInInbox())
        throw GlimpseholdError::recordUnavailable();

    ScreenshotRecord changed = *found;
    // Taken as typed: names are checked when the record is saved.
    if (name)
        changed.name = *name;
    if (note)
        changed.note = *note;
    if (destination.isChange()) {
        const std::optional<QString> &path = destination.path();
        changed.draftDestinationPath = path ? std::optional(PathNames::standardized(*path)) : std::nullopt;
    }
    if (changed == *found)
        return;

    QList<ScreenshotRecord> next = m_records;
    next[found - m_records.cbegin()] = std::move(changed);
    commit(std::move(next));
}

void LibraryModel::copyImage(const QUuid &id, QClipboard &clipboard) const
{
    const std::optional<ScreenshotRecord> found = record(id);
    if (!found)
        throw GlimpseholdError::recordUnavailable();
    // The library's own image, also for a saved record: the saved file may be gone or changed.
    ImageClipboard::copy(ExportWriter::pngData(originalURL(*found)), clipboard);
}

} // namespace glimpsehold
