#pragma once

#include <QByteArray>

#include <functional>
#include <vector>

namespace glimpsehold::FolderListing {

struct Entry {
    enum class Kind { file, folder, link, other };
    QByteArray name;
    Kind kind;
};

/// Whether a link standing at the folder's own path is followed.
enum class AtPath { followLink, refuseLink };

/// Shows `visitor` each entry of the folder at `path` but "." and "..", in the
/// order the file system gives them: one pass of readdir(), cheap even for
/// the thousands of names of a large library's folder. The name is valid
/// during the call. A kind the listing does not carry is looked up without
/// following a link. Nothing is shown when the folder cannot be read.
void visit(const QByteArray &path, const std::function<void(const char *name, Entry::Kind kind)> &visitor,
           AtPath atPath = AtPath::followLink);
/// The same entries as a list.
[[nodiscard]] std::vector<Entry> entries(const QByteArray &path, AtPath atPath = AtPath::followLink);

} // namespace glimpsehold::FolderListing
