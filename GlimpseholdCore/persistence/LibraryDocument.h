#pragma once

#include "models/ScreenshotRecord.h"

#include <QByteArray>
#include <QList>

namespace glimpsehold {

/// The content of "library.json": the format version and every record in
/// document order (new records are appended; the order is meaningful).
struct LibraryDocument {
    /// The version every document is written with.
    static constexpr qint64 currentVersion = 3;

    qint64 schemaVersion = currentVersion;
    QList<ScreenshotRecord> records;

    /// The document's bytes in the library's JSON form, written into
    /// `reusedBuffer`'s memory when it has any. Throws LibraryCodingError for
    /// a record that could not be read back.
    [[nodiscard]] QByteArray encoded(QByteArray reusedBuffer = {}) const;

    friend bool operator==(const LibraryDocument &, const LibraryDocument &) = default;
};

} // namespace glimpsehold
