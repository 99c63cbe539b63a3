#pragma once

#include "models/ScreenshotRecord.h"
#include "services/library/RecordStore.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QUuid>

#include <optional>

namespace glimpsehold {

/// The library's records as the library model's parts see them: read, and
/// changed only through the document. Every change is write-through: the
/// document is written first, and the records change once it holds them.
/// The model gives its parts its own records; a test gives a part a small
/// list of its own.
class LibraryRecords {
public:
    using Change = RecordStore::Change;

    virtual ~LibraryRecords() = default;

    [[nodiscard]] virtual const QList<ScreenshotRecord> &records() const = 0;
    /// Where the first record with that id stands in records(); none when no record has it.
    [[nodiscard]] virtual std::optional<qsizetype> position(const QUuid &id) const = 0;
    /// Writes the document with `next`, then makes it the records. Throws
    /// libraryReadOnly or saveFailed; on failure nothing changes.
    virtual void commit(QList<ScreenshotRecord> next) = 0;
    /// commit() of `change` applied to the records as they are by then, the
    /// change and the write made off the GUI thread (RecordStore::commitDetached).
    [[nodiscard]] virtual QCoro::Task<> commitDetached(Change change) = 0;
    /// A library written by a newer version: nothing is ever written.
    [[nodiscard]] virtual bool isReadOnly() const = 0;
    /// Throws libraryReadOnly for a library written by a newer version, and
    /// saveFailed for one that could not be opened (or another Glimpsehold has).
    virtual void requireWritable() const = 0;

    /// The first record with that id.
    [[nodiscard]] std::optional<ScreenshotRecord> record(const QUuid &id) const;
    /// The records with the first one of `changed`'s id replaced by it.
    [[nodiscard]] QList<ScreenshotRecord> replacing(ScreenshotRecord changed) const;
    /// UTC, whole seconds: what the document keeps, so memory and disk agree.
    [[nodiscard]] static QDateTime storedDate(const QDateTime &date);

protected:
    LibraryRecords() = default;
    LibraryRecords(const LibraryRecords &) = default;
    LibraryRecords &operator=(const LibraryRecords &) = default;
};

} // namespace glimpsehold
