#pragma once

#include "models/ScreenshotRecord.h"
#include "persistence/LibraryDirectory.h"
#include "persistence/LibraryStore.h"
#include "platform/time/Clock.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>

#include <functional>
#include <future>
#include <memory>
#include <optional>

namespace glimpsehold {

class FileCalls;
class SerialFileWork;

/// How the library's records reach "library.json", and the only writer of
/// it. Every change is write-through: the whole document is written first,
/// and the records change only once it holds them. The records themselves
/// stay with their owner, read through `records` and set through `assign`.
///
/// Most writes run on the GUI thread (commit()); removal and undo write on
/// the file-work thread in their turn (commitDetached()). Two writes never
/// run at once: commit() waits for a detached write in flight, takes it in,
/// and writes its own change on top of it.
class RecordStore {
public:
    using Records = std::function<const QList<ScreenshotRecord> &()>;
    using Assign = std::function<void(QList<ScreenshotRecord>)>;
    /// Makes the next records from the records as they are. Runs off the GUI
    /// thread: it may read the records, and nothing else of the model.
    using Change = std::function<QList<ScreenshotRecord>(const QList<ScreenshotRecord> &)>;

    /// `fileWork` runs the detached writes; it must be destroyed first, as it
    /// waits for them. A detached write resumes its caller while `owner`
    /// (the records' owner) lives.
    RecordStore(LibraryDirectory directory, Clock &clock, SerialFileWork &fileWork, QObject &owner, Records records,
                Assign assign);

    /// Reads the document (taking the records of a `preread` of it); a record
    /// repeating an earlier one's id or image is left out. Throws what the
    /// library folder throws.
    [[nodiscard]] LibraryStore::LoadOutcome load(const std::shared_ptr<LibraryPreread> &preread);

    /// Writes the document with `next`, then assigns it. Throws
    /// libraryReadOnly or saveFailed; on failure nothing changes. While a
    /// detached write is in flight, `next` was made from the records before
    /// it: that write is taken in first and `next` replayed on top of it.
    void commit(QList<ScreenshotRecord> next);
    /// commit() of `change` applied to the records as they are now, with the
    /// change and the write on the file-work thread: in a large library a new
    /// list of every record is itself a block of the GUI thread. One at a
    /// time: only removal and undo use it, each in its turn.
    [[nodiscard]] QCoro::Task<> commitDetached(Change change);

    [[nodiscard]] bool isReadOnly() const { return m_store.isReadOnly(); }
    /// Could not be opened, or another Glimpsehold has it.
    [[nodiscard]] bool isBlocked() const { return m_store.isBlocked(); }
    /// Throws libraryReadOnly or saveFailed when nothing may be written.
    void requireWritable() const { m_store.requireWritable(); }
    void setFileCalls(FileCalls &files) { m_store.setFileCalls(files); }

private:
    /// The document write commitDetached() has in flight.
    struct DocumentWrite {
        std::shared_future<QList<ScreenshotRecord>> written; // the records written
        bool applied = false; // a commit() that waited for it made it the records
    };

    LibraryStore m_store;
    SerialFileWork *m_fileWork;
    QObject *m_owner;
    Records m_records;
    Assign m_assign;
    std::optional<DocumentWrite> m_documentWrite;
};

} // namespace glimpsehold
