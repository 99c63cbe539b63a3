#pragma once

#include "models/ScreenshotRecord.h"
#include "persistence/LibraryDirectory.h"
#include "platform/files/FileCalls.h"

#include <QString>

#include <functional>

namespace glimpsehold {

/// Copies a user's image file into the library's "Originals" folder under a
/// new name and makes the record for it; the caller adds the record. A value
/// with no state of its own: it runs on a worker thread, never the GUI one.
class ImageImportService {
public:
    explicit ImageImportService(LibraryDirectory directory, FileCalls &files = FileCalls::system());

    /// The file at `source` (a path whose bytes FileNames::encoded gives, so
    /// any file name imports) must be a readable image (a regular file, told
    /// by its contents) of at most ImageInfo::largestPixelCount pixels. It is
    /// copied to a hidden file in "Originals", synced, checked to decode to
    /// its end, and only then named a new UUID + "." + its extension in lower
    /// case (else the detected type's usual extension, else "img"). The
    /// record is named after the file, each control character (a line
    /// break, a tab) made a space, as no saved file's name may hold one. The
    /// source stays where it is. The record has no `createdAt`: the caller
    /// dates it. Throws GlimpseholdError sourceMissing, unreadableImage (the
    /// name says image, or the file is cut short), notAnImage (it does
    /// not), imageTooLarge, copyFailed; and LibraryFileError, as it comes,
    /// when the library folder cannot be made. Nothing is left on failure.
    /// The caller syncs "Originals" (FileCalls::syncFolder) before it records
    /// the copy, so its name has reached the disk first.
    /// `beforeNaming`, when given, is called with the record once the copy is
    /// checked and synced, just before it takes its name: what keeps the
    /// record for a crash before the caller records it. A negative errno it
    /// returns fails the import as copyFailed.
    [[nodiscard]] ScreenshotRecord
    importImage(const QString &source, const std::function<int(const ScreenshotRecord &)> &beforeNaming = {}) const;

    [[nodiscard]] const LibraryDirectory &directory() const { return m_directory; }

private:
    LibraryDirectory m_directory;
    FileCalls *m_files;
};

} // namespace glimpsehold
