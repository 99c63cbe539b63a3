#pragma once

#include "models/ScreenshotRecord.h"
#include "platform/files/FileCalls.h"

#include <QHash>
#include <QString>

namespace glimpsehold {

/// "pending-imports.json-seq" in the library folder: the record of each image
/// an import copied into "Originals", written and synced before the copy
/// takes its name. An import records its copies in the document in batches;
/// when a crash comes first, the launch takes such images back with the
/// names and dates these records keep, not as unnamed captures. A JSON text
/// sequence (RFC 7464): each record is one text after a record separator,
/// so one cut short by a crash spoils only itself. The file goes once no
/// import is running, and at the launch once it has been read.
class ImportJournal {
public:
    /// `root`: the library folder; `files` writes the journal.
    explicit ImportJournal(QString root, FileCalls &files = FileCalls::system())
        : m_root(std::move(root)), m_files(&files)
    {
    }

    [[nodiscard]] QString filePath() const;

    /// Appends `record` and syncs it to the disk: 0 or a negative errno.
    /// Any thread: imports running at once each append their own records
    /// whole (one write each, at the end of the file).
    [[nodiscard]] int append(const ScreenshotRecord &record) const;
    /// The records of the file by their stored file name, a later one
    /// winning; those that cannot be read are left out. Empty when there is
    /// no journal, or no regular file in its place.
    [[nodiscard]] QHash<QString, ScreenshotRecord> load() const;
    /// Removes the file; nothing when there is none.
    void remove() const;

private:
    QString m_root;
    FileCalls *m_files;
};

} // namespace glimpsehold
