#pragma once

#include "models/ScreenshotRecord.h"

#include <optional>

namespace glimpsehold {

class BookmarkMisses;

namespace ExportLocator {

/// Where a saved file that is gone from its path went, through its bookmark:
/// the export moved to the file's place now (same `savedAt`; a stale bookmark
/// renewed, or dropped when it cannot be), or none when there is no bookmark,
/// it leads nowhere, or into a Trash folder (a file in the Trash was deleted).
/// `misses`, when given, answers for bookmarks that led nowhere before and
/// remembers new misses.
[[nodiscard]] std::optional<ExportInfo> resolve(const ExportInfo &saved, BookmarkMisses *misses = nullptr);

} // namespace ExportLocator

} // namespace glimpsehold
