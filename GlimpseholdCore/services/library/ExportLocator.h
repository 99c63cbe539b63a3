#pragma once

#include "models/ScreenshotRecord.h"
#include "platform/files/MountTable.h"
#include "platform/files/TrashedFiles.h"

#include <QHash>
#include <QSet>
#include <QStringList>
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

/// A saved file gone from its path, to be looked for.
struct LostFile {
    QUuid id;
    ExportInfo saved;
    bool searchFar = true; // also far from where it was
    QString libraryCopy;   // the record's own image: what a copy of the saved file holds the PNG of
    friend bool operator==(const LostFile &, const LostFile &) = default;
};

/// Where lost files are looked for.
struct SearchPlaces {
    QList<TrashedFiles::Folder> trashes; // each Trash one of them may be in
    QStringList roots;                   // the folder trees searched by identity, in order
    QStringList byName;                  // those searched for files moved off their file system
    friend bool operator==(const SearchPlaces &, const SearchPlaces &) = default;
};

/// The places for `lost`: the home Trash and the Trash of each file's
/// volume; below the home folder, then the top of each file's own file
/// system, for the files searched far. A volume's places only where it is a
/// local file system (VolumeRule::isSearchable). For files moved to another
/// file system, by name: the home folder and every mounted file system a
/// user may have moved them to (VolumeRule::mayHoldMovedFiles), removable
/// drives first, leaving out one that holds every file searched far (its
/// moves keep their identity). Judged on paths and the mount table alone.
[[nodiscard]] SearchPlaces placesFor(const QList<LostFile> &lost, const QString &home, const QString &homeTrash,
                                     uint uid, const MountTable::Snapshot &mounts);

/// What became of lost files, as far as a search could tell.
struct LostFileSearch {
    QHash<QUuid, QString> found; // moved: the file's path now
    QSet<QUuid> trashed;         // in a Trash: deleted
};

/// How long one search may take, and how many folders it reads at most; the
/// search by name on other file systems has bounds of its own.
inline constexpr std::chrono::seconds searchTime{3};
inline constexpr int maxFoldersSearched = 20'000;

/// Looks for the lost files, first in the Trash folders: an item whose
/// ".trashinfo" names the saved file's path (or a folder above it) and
/// that is the very file of the record's bookmark, or, for a record without
/// one, was trashed after the file was saved; then any file in the Trash
/// with the bookmark's identity. Then, for the files searched far, by
/// their identity below the roots; then below `byName`, a file of the saved
/// file's name that holds the very PNG saved from the library copy (a move
/// to another file system is a copy, with an identity of its own). Anything
/// not found tells nothing. Reads whole folder trees: never on the GUI thread.
[[nodiscard]] LostFileSearch lookFor(const QList<LostFile> &lost, const SearchPlaces &places);

} // namespace ExportLocator

} // namespace glimpsehold
