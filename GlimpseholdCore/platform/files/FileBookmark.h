#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <chrono>
#include <limits>
#include <optional>

namespace glimpsehold::FileBookmark {

/// Where a bookmark leads now. `isStale`: the file is no longer where the
/// bookmark says (it was found elsewhere, or another file took its place),
/// so the caller makes a new bookmark for the path.
struct Resolution {
    QString path;
    bool isStale = false;
    friend bool operator==(const Resolution &, const Resolution &) = default;
};

/// How far a moved file is looked for below the original folder and below its parent.
inline constexpr int searchDepth = 3;
/// Directory entries looked at per search at most, so a large folder tree
/// costs a bounded time.
inline constexpr int maxEntriesVisited = 10'000;

/// Bytes that find the file at `path` again after it is renamed or moved
/// nearby: its path and its identity on the disk (device, inode and birth
/// time). None when the file cannot be examined.
[[nodiscard]] std::optional<QByteArray> create(const QString &path);

/// What a search far from where the files were found.
struct FarSearch {
    QList<std::optional<QString>> found; // for each bookmark, in order
    bool isComplete = true;              // false when a bound stopped it first
};

/// How far a search far from the files may go.
struct FarBounds {
    std::chrono::steady_clock::time_point deadline;
    int folders = std::numeric_limits<int>::max(); // folders read at most
};

/// Looks for the files of `bookmarks` by their identity below each of
/// `roots` in turn (nearest first within each), on their own devices only:
/// never into another file system, never through a link, never into a
/// hidden folder below a root; a folder reached from two roots is read
/// once. Stops at the bounds. Reads whole folder trees: never on the GUI
/// thread.
[[nodiscard]] FarSearch searchBelow(const QList<QByteArray> &bookmarks, const QStringList &roots, FarBounds bounds);

/// Whether the file at `path` (a link not followed) is the one `bookmark`
/// was made of; none for bytes that are not a bookmark this build reads.
[[nodiscard]] std::optional<bool> isFileOf(const QByteArray &bookmark, const QString &path);

/// The file's path now: the stored path when the same file is still there;
/// otherwise the same file looked for in the original folder, its parent and
/// their subfolders (on that device only, without following symbolic links
/// or entering hidden folders); otherwise the stored path when another file
/// took its place (stale). None when nothing is found, or for bytes that are
/// not a bookmark of a version this build reads.
[[nodiscard]] std::optional<Resolution> resolve(const QByteArray &bookmark);

} // namespace glimpsehold::FileBookmark
