#pragma once

#include "models/ScreenshotRecord.h"

#include <QHash>
#include <QSet>
#include <QUuid>

#include <chrono>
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

/// The export pointed at its file's place now, `path`: the folder follows
/// and the bookmark is made anew; `savedAt` stays.
[[nodiscard]] ExportInfo movedTo(const ExportInfo &saved, const QString &path);

/// Where saved files that left their folders went.
struct HomeSearch {
    QHash<QUuid, QString> found; // moved: the file's path now
    QSet<QUuid> trashed;         // in the Trash: deleted
    bool isComplete = true;      // false when the time ran out first
};

/// How long a search below the home folder may take.
inline constexpr std::chrono::seconds homeSearchTime{3};

/// Looks for the saved files of `bookmarks` (by record) by their identity:
/// first in the Trash's `trashFiles` folder, then anywhere below `home` on
/// their own device (FileBookmark::searchBelow), for `homeSearchTime` at
/// most. Reads whole folder trees: never on the GUI thread.
[[nodiscard]] HomeSearch searchHome(const QHash<QUuid, QByteArray> &bookmarks, const QString &home,
                                    const QString &trashFiles);

} // namespace ExportLocator

} // namespace glimpsehold
