#pragma once

#include "models/ScreenshotRecord.h"
#include "persistence/LibraryDirectory.h"
#include "platform/files/BookmarkMisses.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QUuid>

#include <optional>

namespace glimpsehold {

/// Whether each record's library copy and saved file are where the record
/// says. Taking one reads the disk for every record, so a large library's is
/// taken off the GUI thread and applied to the records as they are by then.
struct FileStatusLook {
    /// What one look at a record found.
    struct Status {
        bool originalMissing = false;
        bool exportMissing = false;
        std::optional<ExportInfo> movedTo; // the saved file, followed through its bookmark
    };

    /// Looks at `record`'s files; `misses` remembers bookmarks that led nowhere.
    [[nodiscard]] static Status of(const ScreenshotRecord &record, const LibraryDirectory &directory,
                                   BookmarkMisses *misses);
    /// Looks at every record. Reads only; safe on any thread.
    [[nodiscard]] static FileStatusLook ofAll(QList<ScreenshotRecord> records, const LibraryDirectory &directory,
                                              BookmarkMisses misses);

    /// What was found for a record looked at, as it was then.
    [[nodiscard]] Status statusOf(const QUuid &id) const;
    /// The record as it was looked at; none when it was not.
    [[nodiscard]] const ScreenshotRecord *lookedAt(const QUuid &id) const;

    QList<ScreenshotRecord> records;
    QHash<QUuid, qsizetype> positions; // of each id in records
    QSet<QUuid> missingOriginals;
    QSet<QUuid> missingExports;
    QHash<QUuid, ExportInfo> moved;
    BookmarkMisses misses; // as the look left them
    quint64 number = 0;    // which look this is, counted by the model
};

} // namespace glimpsehold
