#include "services/library/RecordStore.h"

#include "models/RecordChanges.h"
#include "services/library/SerialFileWork.h"

#include <exception>
#include <optional>

namespace glimpsehold {

RecordStore::RecordStore(LibraryDirectory directory, Clock &clock, SerialFileWork &fileWork, QObject &owner,
                         Records records, Assign assign)
    : m_store(std::move(directory), clock),
      m_fileWork(&fileWork),
      m_owner(&owner),
      m_records(std::move(records)),
      m_assign(std::move(assign))
{
}

LibraryStore::LoadOutcome RecordStore::load(const std::shared_ptr<LibraryPreread> &preread)
{
    return m_store.load(preread);
}

void RecordStore::commit(QList<ScreenshotRecord> next)
{
    if (m_documentWrite && !m_documentWrite->applied) {
        // A removal or an undo is writing the document from the records as
        // they are now, as `next` was made: the GUI thread waits for that one
        // write (a document written twice at once keeps only one change),
        // takes it in, and writes this change on top of it.
        std::optional<QList<ScreenshotRecord>> written;
        try {
            written = m_documentWrite->written.get();
        } catch (...) {
            // its own caller hears of it; nothing to join
        }
        if (written) {
            const QList<ScreenshotRecord> before = m_records();
            m_documentWrite->applied = true;
            m_assign(std::move(*written));
            next = RecordChanges::replayed(before, next, m_records());
        }
    }
    m_store.save(next); // throws: memory and observers stay as they were
    m_assign(std::move(next));
}

QCoro::Task<> RecordStore::commitDetached(Change change)
{
    auto written = std::make_shared<std::promise<QList<ScreenshotRecord>>>();
    m_documentWrite = DocumentWrite{written->get_future().share()};
    // The store is used by one thread at a time: commit() waits for this
    // write. The records are shared, never changed in place: the thread reads
    // them as they are now, whatever the GUI thread assigns meanwhile.
    auto write = [store = &m_store, records = m_records(), change = std::move(change), written] {
        try {
            QList<ScreenshotRecord> next = change(records);
            store->save(next);
            written->set_value(next);
            return next;
        } catch (...) {
            written->set_exception(std::current_exception());
            throw;
        }
    };
    QList<ScreenshotRecord> next;
    try {
        QCoro::Task<QList<ScreenshotRecord>> writing = m_fileWork->run(*m_owner, std::move(write));
        next = co_await std::move(writing);
    } catch (...) {
        m_documentWrite.reset();
        throw;
    }
    const bool applied = m_documentWrite->applied;
    m_documentWrite.reset();
    if (!applied)
        m_assign(std::move(next));
}

} // namespace glimpsehold
