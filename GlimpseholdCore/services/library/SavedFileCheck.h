#pragma once

#include "models/ScreenshotRecord.h"

#include <QString>

namespace glimpsehold::SavedFileCheck {

/// Whether the file now at the export's path is still the one the record
/// saved, so removing the record may send it to the Trash. With a bookmark:
/// the file there has the bookmarked identity. Without one: its size and
/// contents equal the PNG saved from the library copy at `libraryCopy`.
/// A file the user put there in its place, or one that can't be told, is not.
[[nodiscard]] bool isStillSavedFile(const ExportInfo &info, const QString &libraryCopy);

/// Whether the file at `path` holds the very bytes of the PNG saved from the
/// library copy at `libraryCopy`; false when either cannot be read.
[[nodiscard]] bool holdsPngOf(const QString &path, const QString &libraryCopy);

} // namespace glimpsehold::SavedFileCheck
