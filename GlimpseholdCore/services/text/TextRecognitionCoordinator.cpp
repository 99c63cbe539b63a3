/*
 * Reads the text of the library's images one at a time and keeps the results in an index that is
 * saved to disk. Ids enter one queue, new images ahead of the backlog, and a single coroutine
 * takes them from the front, hashes and reads each image on worker pools, and stores an entry. New
 * images are read at once, while a backlog image that needs work first waits for an idle core or
 * for a time limit. The queue, its set of ids, the count of new ids and the id in hand belong
 * together, so queue changes go through one helper that signals afterwards. Saves are held back
 * while the index file is still loading.
 */
#include "services/text/TextRecognitionCoordinator.h"

#include "models/GlimpseholdError.h"
#include "platform/process/MemoryArenas.h"
#include "services/app/Detached.h"
#include "services/library/ExportWriter.h"
#include "services/library/LibraryModel.h"

#include <QCoreApplication>
#include <QFile>
#include <QLoggingCategory>

#include <algorithm>
#include <sys/stat.h>

namespace glimpsehold {

namespace {

// Each text read is told at debug level, off unless asked for
// (QT_LOGGING_RULES="local.glimpsehold.native.textrecognition.debug=true").
Q_LOGGING_CATEGORY(textRecognitionLog, "local.glimpsehold.native.textrecognition", QtInfoMsg)

// Whole seconds since 1970, cut towards the past as the index file stores them.
qint64 wholeSeconds(const QDateTime &date)
{
    const qint64 msecs = date.toMSecsSinceEpoch();
    // Plain division would cut towards zero, so times before 1970 are rounded separately: 1500
    // gives 1, -1500 gives -(2499 / 1000) = -2, and -1000 gives -(1999 / 1000) = -1.
    return msecs >= 0 ? msecs / 1000 : -((-msecs + 999) / 1000);
}

} // namespace

// The two functions keep a reference to the model, so it must outlive whatever holds this Library.
// The directory is asked for once, here.
TextRecognitionCoordinator::Library TextRecognitionCoordinator::Library::of(const LibraryModel &model)
{
    return {[&model] { return model.records(); }, [&model](const QUuid &id) { return model.record(id); },
            model.directory()};
}

// Initialisers build on earlier members: the store needs m_library's directory, as `library`
// itself is already moved from, and the writer needs the store. The class must declare them in
// that order.
TextRecognitionCoordinator::TextRecognitionCoordinator(Library library, std::shared_ptr<TextRecognizer> recognizer,
                                                       PreferenceStore preferences, Clock &clock,
                                                       QObject *parent)
    : QObject(parent),
      m_library(std::move(library)),
      m_store(m_library.directory),
      m_recognizer(std::move(recognizer)),
      m_preferences(std::move(preferences)),
      m_clock(&clock),
      m_writer(m_store, clock),
      m_isEnabled(m_preferences.value(Preferences::recognizeText)),
      m_idlePool(WorkPools::background())
{
    // The last results reach the disk when the app quits.
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &TextRecognitionCoordinator::finishWriting);
}

TextRecognitionCoordinator::~TextRecognitionCoordinator()
{
    // The timer's callback uses this object, so it must not fire after it is gone.
    if (m_patience)
        m_clock->cancel(m_patience);
    // A worker waiting for the backlog's turn ends now, as it would when switched off.
    if (const std::coroutine_handle<> worker = std::exchange(m_sleepingWorker, {})) {
        // Cleared before resuming, so that drain() finds its loop condition false and runs to its
        // end inside this call, while the members it touches still exist.
        m_isEnabled = false;
        worker.resume();
    }
}

void TextRecognitionCoordinator::start()
{
    // Loading a large index and looking at every image took a few hundred
    // milliseconds right after the first paint; both only read files.
    ++m_looks;
    // Set before load() begins: from here saveIndex() only notes that a save is wanted, and
    // recordsRemoved() remembers ids whose entries may still be in the file.
    m_isLoading = true;
    load(QPointer(this));
}

// Reads the index and looks at the images on a pool, then merges the outcome with what happened in
// memory meanwhile. Of the file's entries, those of removed records go, and those read again since
// are replaced.
QCoro::Task<> TextRecognitionCoordinator::load(QPointer<TextRecognitionCoordinator> self)
{
    struct Loaded {
        TextIndexStore::Index index;
        qsizetype dropped = 0;
        QList<QUuid> needing;
    };
    // Everything the pool's thread needs is copied before it starts, so it touches no member of
    // the coordinator.
    const QList<ScreenshotRecord> records = self->m_library.records();
    auto read = [store = self->m_store, records, revision = self->m_recognizer->revision(),
                 lookAtImages = self->m_isEnabled] {
        Loaded loaded{store.load(), 0, {}};
        QSet<QUuid> ids;
        ids.reserve(records.size());
        for (const ScreenshotRecord &record : records)
            ids.insert(record.id);
        const qsizetype before = loaded.index.size();
        // Entries whose record has left the library are dropped; their number tells later whether
        // the file needs writing again.
        loaded.index.removeIf([&](const TextIndexStore::Index::iterator &entry) { return !ids.contains(entry.key()); });
        loaded.dropped = before - loaded.index.size();
        if (lookAtImages)
            loaded.needing = needingReading(records, store.directory(), loaded.index, revision);
        return loaded;
    };
    Loaded loaded = co_await detached(*self, WorkPools::userInitiated(), std::move(read));
    // What was read or removed meanwhile is newer than the file.
    bool changed = loaded.dropped > 0;
    for (const QUuid &id : std::as_const(self->m_removedWhileLoading))
        changed |= loaded.index.remove(id);
    // Entries in memory win over the file. With A and B in the file, B removed and C read during
    // the load, the merged index holds A and C and is written back.
    for (auto entry = self->m_entries.cbegin(); entry != self->m_entries.cend(); ++entry) {
        changed = true;
        loaded.index.insert(entry.key(), entry.value());
    }
    // Must come before saveIndex() below, which would otherwise hold the save back once more.
    self->m_isLoading = false;
    self->m_removedWhileLoading.clear();
    if (loaded.index != self->m_entries) {
        self->m_entries = std::move(loaded.index);
        emit self->entriesChanged();
    }
    if (changed || std::exchange(self->m_savesWaitForLoad, false))
        self->saveIndex();
    --self->m_looks;
    // The list was made before the merge, so an image read during the load may still be on it;
    // drain() lets such an image pass without waiting for a turn. The list is empty if reading was
    // off when the load began.
    if (self->m_isEnabled)
        self->addToQueue(loaded.needing, false);
}

void TextRecognitionCoordinator::scheduleAll()
{
    // Counts the looks under way; lookAndQueue() takes it back once its list is ready.
    ++m_looks;
    lookAndQueue(QPointer(this));
}

QCoro::Task<> TextRecognitionCoordinator::lookAndQueue(QPointer<TextRecognitionCoordinator> self)
{
    // Copies again, as the check asks the file system about every record and runs off the calling
    // thread while the members may change.
    auto look = [records = self->m_library.records(), directory = self->m_library.directory,
                 entries = self->m_entries, revision = self->m_recognizer->revision()] {
        return needingReading(records, directory, entries, revision);
    };
    const QList<QUuid> needing = co_await detached(*self, WorkPools::userInitiated(), std::move(look));
    --self->m_looks;
    self->addToQueue(needing, false);
}

// Works from its arguments alone, as it runs on pool threads. The result is ordered newest first,
// which becomes the backlog's reading order.
QList<QUuid> TextRecognitionCoordinator::needingReading(const QList<ScreenshotRecord> &records,
                                                        const LibraryDirectory &directory,
                                                        const TextIndexStore::Index &entries, qint64 revision)
{
    // Dates and indexes are sorted, not whole records: a large library's copy costs more than its sort.
    QList<std::pair<qint64, qsizetype>> newestFirst;
    newestFirst.reserve(records.size());
    for (qsizetype i = 0; i < records.size(); ++i)
        newestFirst.append({records.at(i).createdAt.toMSecsSinceEpoch(), i});
    // Stable and comparing dates only, so equal dates keep the library's order: dates 5, 9, 5 give
    // the indexes 1, 0, 2.
    std::stable_sort(newestFirst.begin(), newestFirst.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });
    QList<QUuid> ids;
    for (const auto &[createdAt, i] : std::as_const(newestFirst)) {
        if (needsReading(records.at(i), directory, entries, revision))
            ids.append(records.at(i).id);
    }
    return ids;
}

void TextRecognitionCoordinator::enqueue(const QList<QUuid> &ids)
{
    // Back in the library (an undone removal): its entry in the file counts again.
    for (const QUuid &id : ids)
        m_removedWhileLoading.remove(id);
    addToQueue(ids, true);
}

void TextRecognitionCoordinator::addToQueue(const QList<QUuid> &ids, bool isNew)
{
    if (!m_isEnabled || m_unavailableReason)
        return;
    changeQueue([&] {
        QList<QUuid> added;
        for (const QUuid &id : ids) {
            // m_queued grows within this loop, so an id given twice is also added once. An id
            // already waiting keeps its place, even when it now comes as new.
            if (id == m_processingID || m_queued.contains(id))
                continue;
            const auto entry = m_entries.constFind(id);
            if (entry != m_entries.cend() && entry->state == TextIndexEntry::State::failed
                && entry->attempts >= maxAttempts)
                continue;
            added.append(id);
            m_queued.insert(id);
        }
        // The first m_newCount ids of the queue are the new ones. With the queue n1, b1 and a
        // count of 1, adding n2 and n3 as new gives n2, n3, n1, b1 and a count of 3; backlog ids
        // go to the end and leave the count alone.
        if (isNew) {
            m_queue = added + m_queue;
            m_newCount += added.size();
        } else {
            m_queue += added;
        }
    });
    // Starting does nothing when a worker exists. If that worker sleeps for a backlog turn, waking
    // it makes it look at the front again, where a new image needs no turn.
    startWorkerIfNeeded();
    wake();
}

void TextRecognitionCoordinator::recordsRemoved(const QList<QUuid> &ids)
{
    const QSet<QUuid> removed(ids.cbegin(), ids.cend());
    changeQueue([&] {
        // Counted before the ids are taken out, while the first m_newCount places still mark the
        // new ones. Removing n2 and b1 from n1, n2, b1 with a count of 2 leaves n1 and a count of
        // 1. An image in hand is not stopped here; process() drops its result if the record is
        // gone by then.
        m_newCount -= std::count_if(m_queue.cbegin(), m_queue.cbegin() + m_newCount,
                                    [&](const QUuid &id) { return removed.contains(id); });
        m_queue.removeIf([&](const QUuid &id) { return removed.contains(id); });
        m_queued.subtract(removed);
    });
    // Their entries may be in the file but not yet in m_entries, so load() has to remove them
    // after reading it.
    if (m_isLoading)
        m_removedWhileLoading.unite(removed);
    bool hadEntries = false;
    for (const QUuid &id : removed)
        hadEntries |= m_entries.remove(id);
    if (hadEntries) {
        emit entriesChanged();
        saveIndex();
    }
}

void TextRecognitionCoordinator::setEnabled(bool enabled)
{
    if (enabled == m_isEnabled)
        return;
    m_isEnabled = enabled;
    m_preferences.setValue(Preferences::recognizeText, enabled);
    emit isEnabledChanged();
    if (enabled) {
        scheduleAll();
    } else {
        // An image in hand is still read to its end and its result saved; drain() stops after it.
        changeQueue([&] {
            m_queue.clear();
            m_queued.clear();
            m_newCount = 0;
        });
        // A worker asleep for a backlog turn would otherwise stay until that turn came; awake, it
        // sees that reading is off and ends.
        wake();
    }
}

// Gives nothing for an image that is unread, failed or has no text; status() tells these apart.
std::optional<QString> TextRecognitionCoordinator::text(const QUuid &id) const
{
    const auto entry = m_entries.constFind(id);
    if (entry == m_entries.cend() || entry->state != TextIndexEntry::State::done || entry->text.isEmpty())
        return std::nullopt;
    return entry->text;
}

TextRecognitionStatus TextRecognitionCoordinator::status(const QUuid &id) const
{
    // The order matters: an image being read again still has its earlier entry, which must not
    // hide that it is in hand or waiting.
    if (id == m_processingID)
        return {TextRecognitionStatus::Kind::processing, {}};
    if (m_queued.contains(id))
        return {TextRecognitionStatus::Kind::queued, {}};
    const auto entry = m_entries.constFind(id);
    if (entry == m_entries.cend())
        return {TextRecognitionStatus::Kind::notStarted, {}};
    switch (entry->state) {
    case TextIndexEntry::State::done:
        return {TextRecognitionStatus::Kind::done, {}};
    case TextIndexEntry::State::failed:
        return TextRecognitionStatus::failed(entry->failureReason.value_or(u"Unknown error"_qs));
    }
    Q_UNREACHABLE();
}

int TextRecognitionCoordinator::pendingCount() const
{
    // The image in hand has already left the queue, so it is not counted twice.
    return int(m_queue.size()) + (m_processingID ? 1 : 0);
}

void TextRecognitionCoordinator::finishWriting()
{
    m_writer.flush();
}

// Runs the change as one step and signals only afterwards, so listeners see the queue, its set and
// the count in agreement. The two signals are separate: taking one of three queued ids into hand
// shortens the queue to 2 but leaves the pending count at 2 + 1 = 3.
void TextRecognitionCoordinator::changeQueue(const std::function<void()> &change)
{
    const qsizetype before = m_queue.size();
    const int pendingBefore = pendingCount();
    change();
    // A change only adds or only removes, so an equal size means no change.
    if (m_queue.size() != before)
        emit queueChanged();
    if (pendingCount() != pendingBefore)
        emit pendingCountChanged();
}

void TextRecognitionCoordinator::setProcessingID(std::optional<QUuid> id)
{
    if (id == m_processingID)
        return;
    const int pendingBefore = pendingCount();
    m_processingID = id;
    emit processingIDChanged();
    if (pendingCount() != pendingBefore)
        emit pendingCountChanged();
}

void TextRecognitionCoordinator::startWorkerIfNeeded()
{
    if (m_hasWorker || m_queue.isEmpty())
        return;
    // Set before the call, because drain() runs at once up to its first suspension and may even
    // finish there. Set afterwards, the flag would stay true with no worker left.
    m_hasWorker = true;
    drain(QPointer(this));
}

void TextRecognitionCoordinator::wake()
{
    if (!m_sleepingWorker)
        return;
    // Queued: whoever changed the queue finishes first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The handle is taken as it is used, so of several queued wakes the first resumes the
            // worker and the rest find nothing. Resuming a coroutine twice for one suspension
            // would be undefined behaviour.
            if (const std::coroutine_handle<> worker = std::exchange(m_sleepingWorker, {}))
                worker.resume();
        },
        Qt::QueuedConnection);
}

// Starts two waits for the same turn, a time limit and a search for an idle core; whichever ends
// first grants it. A wait still running from an earlier request is used again, not doubled.
void TextRecognitionCoordinator::askForBacklogTurn()
{
    m_wantsBacklogTurn = true;
    if (!m_patience) {
        m_patience = m_clock->schedule(backlogPatience, [this] {
            m_patience = 0;
            grantBacklogTurn();
        });
    }
    if (!m_isLookingForIdleCore) {
        m_isLookingForIdleCore = true;
        lookForIdleCore(QPointer(this), m_idlePool);
    }
}

void TextRecognitionCoordinator::grantBacklogTurn()
{
    // An idle-core search can end after the time limit has already granted the turn; with no new
    // request open, it then counts for nothing.
    if (!m_wantsBacklogTurn)
        return;
    m_wantsBacklogTurn = false;
    m_hasBacklogTurn = true;
    // A timer left running would cut short the wait of the next backlog image.
    if (m_patience) {
        m_clock->cancel(m_patience);
        m_patience = 0;
    }
    wake();
}

QCoro::Task<> TextRecognitionCoordinator::lookForIdleCore(QPointer<TextRecognitionCoordinator> self, QThreadPool *pool)
{
    // Runs once a core has nothing else to do: an idle-priority thread got it.
    auto nothing = [] {};
    co_await detached(*self, pool, std::move(nothing));
    // Cleared first, so that the worker's next request can start a new search.
    self->m_isLookingForIdleCore = false;
    self->grantBacklogTurn();
}

bool TextRecognitionCoordinator::needsReading(const ScreenshotRecord &record) const
{
    return needsReading(record, m_library.directory, m_entries, m_recognizer->revision());
}

// False for a missing file. Otherwise true when there is no entry, when the file or the
// recognizer's revision differs from the entry, or when an unchanged image failed and has attempts
// left.
bool TextRecognitionCoordinator::needsReading(const ScreenshotRecord &record, const LibraryDirectory &directory,
                                              const TextIndexStore::Index &entries, qint64 revision)
{
    const std::optional<FileState> file = fileState(directory.originalURL(record));
    if (!file)
        return false;
    const auto entry = entries.constFind(record.id);
    return entry == entries.cend() || !isUnchanged(*entry, *file, revision)
        || (entry->state != TextIndexEntry::State::done && entry->attempts < maxAttempts);
}

QCoro::Task<> TextRecognitionCoordinator::drain(QPointer<TextRecognitionCoordinator> self)
{
    try {
        while (self && self->m_isEnabled && !self->m_unavailableReason && !self->m_queue.isEmpty()) {
            const QUuid id = self->m_queue.first();
            // New ids stand at the front, so the first id is new as long as the count is above
            // zero.
            const bool isNew = self->m_newCount > 0;
            std::optional<ScreenshotRecord> record = self->m_library.record(id);
            // A backlog image that needs work waits for its turn; one that
            // needs none (its text is current) goes by without.
            if (!isNew && record && self->needsReading(*record)) {
                if (!self->m_hasBacklogTurn) {
                    self->askForBacklogTurn();
                    // The turn may have come at once, when a core was idle.
                    if (!self->m_hasBacklogTurn)
                        co_await Wakeup{self.data()};
                    // Back to the top, not on with this id: during the wait a new image may have
                    // come in front, this one may have been removed, or reading may have been
                    // switched off.
                    continue;
                }
                // A turn is good for one image; the next backlog image that needs reading has to
                // ask again.
                self->m_hasBacklogTurn = false;
            }
            // One step from the queue into hand, so the pending count holds still.
            self->changeQueue([&] {
                self->m_queue.removeFirst();
                self->m_queued.remove(id);
                if (isNew)
                    --self->m_newCount;
                // Set directly, as setProcessingID() would signal in the middle of the change. An
                // id without a record leaves the queue and never comes into hand.
                if (record)
                    self->m_processingID = id;
            });
            if (!record)
                continue;
            emit self->processingIDChanged();
            co_await process(self, std::move(*record));
            // The coordinator may have been destroyed during the reading, so it is checked before
            // any member is touched.
            if (!self)
                co_return;
            self->setProcessingID(std::nullopt);
        }
    } catch (const WorkCancelled &) {
        // The app is quitting: the record in hand is read again next time.
        if (self)
            self->setProcessingID(std::nullopt);
    } catch (const std::exception &error) {
        qCCritical(textRecognitionLog) << "Text recognition stopped:" << error.what();
        if (self)
            self->setProcessingID(std::nullopt);
    }
    // Reached after errors too, so the next addToQueue() can start a new worker for what is still
    // queued.
    if (self)
        self->m_hasWorker = false;
}

// Handles one image, from the cheapest check to the dearest: size and time, then the content's
// hash, then recognition. Each level can end the work early.
QCoro::Task<> TextRecognitionCoordinator::process(QPointer<TextRecognitionCoordinator> self, ScreenshotRecord record)
{
    const QString path = self->m_library.directory.originalURL(record);
    const auto found = self->m_entries.constFind(record.id);
    // Copied, because the index may change at any suspension below and would leave the iterator
    // invalid.
    const std::optional<TextIndexEntry> previous =
        found == self->m_entries.cend() ? std::nullopt : std::optional(*found);
    // Held here as well, so the recognizer outlives its own call even if the coordinator goes
    // meanwhile.
    const std::shared_ptr<TextRecognizer> recognizer = self->m_recognizer;
    const qint64 revision = recognizer->revision();

    // Taken before hashing and reading. If the file changes during the work, the entry carries the
    // older size and time, so a later check can notice the difference.
    const std::optional<FileState> file = fileState(path);
    if (!file)
        co_return;
    if (previous && isUnchanged(*previous, *file, revision)) {
        if (previous->state == TextIndexEntry::State::done || previous->attempts >= maxAttempts)
            co_return;
    }

    qCDebug(textRecognitionLog).noquote() << "Reading the text of" << record.id.toString(QUuid::WithoutBraces);
    // Named, not a temporary of the co_await: g++ 12 destroys such temporaries twice.
    auto hash = [path] { return ExportWriter::sha256OfFile(path).value_or(QString()); };
    const QString sha256 = co_await detached(*self, WorkPools::utility(), std::move(hash));
    const bool sameContent = previous && previous->recognizerRevision == revision && previous->sha256 == sha256;
    if (sameContent && previous->state == TextIndexEntry::State::done) {
        // Touched, not changed: keep the text, note the file as it is now.
        TextIndexEntry refreshed = *previous;
        // With the new size and time noted, the next check matches without hashing the file again.
        refreshed.fileSize = file->size;
        refreshed.modifiedAt = file->modifiedAt;
        self->saveEntry(refreshed);
        co_return;
    }

    TextIndexEntry entry;
    entry.recordID = record.id;
    entry.fileSize = file->size;
    entry.modifiedAt = file->modifiedAt;
    entry.sha256 = sha256;
    entry.recognizerRevision = revision;
    // Attempts add up only for the same content under the same revision: a second failure there
    // makes 2, while changed content or a new revision starts again at 1.
    entry.attempts = sameContent && previous->state == TextIndexEntry::State::failed ? previous->attempts + 1 : 1;
    entry.updatedAt = self->m_clock->now();
    try {
        entry.text = co_await recognizer->recognizeText(path);
        // Reading a screen's text frees several large buffers: give them back,
        // at normal priority, as the idle one may not run for long on a busy machine.
        WorkPools::userInitiated()->start([] { MemoryArenas::releaseFreeMemory(); });
    } catch (const TextRecognizerUnavailable &error) {
        // The engine is at fault here, not the image, so no entry is written and the image loses
        // none of its attempts.
        if (self)
            self->becomeUnavailable(error.message());
        co_return;
    } catch (const WorkCancelled &) {
        // Given up at quit, which is no failure of the image.
        throw;
    } catch (const GlimpseholdError &error) {
        // A failure is saved like a result, so that its attempts are counted across restarts and
        // its reason can be shown.
        entry.state = TextIndexEntry::State::failed;
        entry.failureReason = error.message();
    } catch (const std::exception &error) {
        entry.state = TextIndexEntry::State::failed;
        entry.failureReason = QString::fromUtf8(error.what());
    }
    // A record removed meanwhile keeps no result, unless it is back by now.
    if (!self || !self->m_library.record(record.id))
        co_return;
    self->saveEntry(entry);
    qCDebug(textRecognitionLog).noquote() << "Read the text of" << record.id.toString(QUuid::WithoutBraces);
}

std::optional<TextRecognitionCoordinator::FileState> TextRecognitionCoordinator::fileState(const QString &path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    // Seconds and nanoseconds become milliseconds: 10 s and 250000000 ns give 10250.
    const qint64 msecs = qint64(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1000000;
    return FileState{qint64(status.st_size), QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC)};
}

// Compares without opening the file. A file time of 10250 ms matches a stored 10000 ms, as both
// are second 10; compared in milliseconds, an untouched file would look changed after each
// restart.
bool TextRecognitionCoordinator::isUnchanged(const TextIndexEntry &entry, const FileState &file, qint64 revision)
{
    // The index keeps whole seconds; file times have fractions.
    return entry.recognizerRevision == revision && entry.fileSize == file.size
        && wholeSeconds(entry.modifiedAt) == wholeSeconds(file.modifiedAt);
}

void TextRecognitionCoordinator::saveEntry(const TextIndexEntry &entry)
{
    const auto existing = m_entries.constFind(entry.recordID);
    // An equal entry causes neither a signal nor a write.
    if (existing != m_entries.cend() && *existing == entry)
        return;
    m_entries.insert(entry.recordID, entry);
    emit entriesChanged();
    saveIndex();
}

void TextRecognitionCoordinator::saveIndex()
{
    // Before the file is loaded, a save would replace it with only what is known so far.
    if (m_isLoading) {
        // load() makes up for the save once the file's entries are merged in.
        m_savesWaitForLoad = true;
        return;
    }
    m_writer.save(m_entries);
}

void TextRecognitionCoordinator::becomeUnavailable(const QString &reason)
{
    // The first reason stays. Once it is set, addToQueue() takes no more ids and drain() ends
    // after the image in hand.
    if (m_unavailableReason)
        return;
    qCWarning(textRecognitionLog).noquote() << reason;
    m_unavailableReason = reason;
    changeQueue([&] {
        m_queue.clear();
        m_queued.clear();
        m_newCount = 0;
    });
    emit unavailableReasonChanged();
}

} // namespace glimpsehold
