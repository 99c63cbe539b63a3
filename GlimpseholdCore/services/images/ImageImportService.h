#pragma once

#include "models/ScreenshotRecord.h"
#include "persistence/LibraryDirectory.h"
#include "platform/FileCalls.h"

#include <QString>

namespace glimpsehold {

/// Copies a user's image file into the library's "Originals" folder under a
/// new name and makes the record for it; the caller adds the record.
class ImageImportService {
public:
    explicit ImageImportService(LibraryDirectory directory, FileCalls &files = FileCalls::system());

    /// The file at `source` must be a readable image (a regular file, told by
    /// its contents). It is copied to "Originals" as a new UUID + "." + its
    /// extension in lower case (else the detected type's usual extension,
    /// else "img"), synced to the disk, and the source stays where it is.
    /// Throws GlimpseholdError sourceMissing, unreadableImage (the name says
    /// image), notAnImage (it does not), copyFailed; and LibraryFileError, as
    /// it comes, when the library folder cannot be made.
    [[nodiscard]] ScreenshotRecord importImage(const QString &source) const;

    [[nodiscard]] const LibraryDirectory &directory() const { return m_directory; }

private:
    LibraryDirectory m_directory;
    FileCalls *m_files;
};

} // namespace glimpsehold
