#pragma once

#include <QByteArray>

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

} // namespace glimpsehold::FolderListing
