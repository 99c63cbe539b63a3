#pragma once

#include <QByteArray>

#include <functional>
#include <optional>
#include <vector>

namespace glimpsehold::FolderListing {

struct Entry {
    enum class Kind { file, folder, link, other };
    QByteArray name;
    Kind kind;
};

/// Whether a link standing at the folder's own path is followed.
enum class AtPath { followLink, refuseLink };

/// Each entry of the folder at `path` but "." and "..", in the order the
/// file system gives them: one pass of readdir(), cheap even for the
/// thousands of names of a large library's folder. A kind the listing does
/// not carry is looked up without following a link. Empty when the folder
/// cannot be read.
[[nodiscard]] std::vector<Entry> entries(const QByteArray &path, AtPath atPath = AtPath::followLink);

/// The same entries, each handed to `each` as it is read, its name valid
/// only for that call: no string is made for a name, so a thread that lists
/// thousands of them allocates nothing meanwhile.
void visit(const QByteArray &path, AtPath atPath, const std::function<void(const char *name, Entry::Kind kind)> &each);

/// What tells one state of a folder from another: the folder itself and when
/// its entries last changed (adding, removing or renaming one sets both times).
struct Stamp {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;
    friend bool operator==(const Stamp &, const Stamp &) = default;
};

/// The stamp of the folder at `path` now, a link followed; none when it
/// cannot be looked at or is no folder.
[[nodiscard]] std::optional<Stamp> stamp(const QByteArray &path);

/// The stamp, when the folder's entries last changed (its modification
/// time) five seconds or more ago. A file system dates a change by a clock
/// that ticks every few milliseconds (every two seconds on FAT): a folder
/// changed in the tick of the look could change again in that tick and keep
/// its stamp, so a later look could not tell.
[[nodiscard]] std::optional<Stamp> settledStamp(const QByteArray &path);

} // namespace glimpsehold::FolderListing
