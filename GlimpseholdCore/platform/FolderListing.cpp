/*
 * Lists a folder in a single pass, giving each name with its kind. The kind comes from the
 * directory entry itself where possible, and from a stat of that entry otherwise.
 */
#include "platform/FolderListing.h"

#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace glimpsehold::FolderListing {

namespace {

Entry::Kind kindOf(mode_t mode)
{
    switch (mode & S_IFMT) {
    case S_IFREG: return Entry::Kind::file;
    case S_IFDIR: return Entry::Kind::folder;
    case S_IFLNK: return Entry::Kind::link;
    default: return Entry::Kind::other;
    }
}

Entry::Kind kindOf(int folder, const dirent &entry)
{
    switch (entry.d_type) {
    case DT_REG: return Entry::Kind::file;
    case DT_DIR: return Entry::Kind::folder;
    case DT_LNK: return Entry::Kind::link;
    case DT_UNKNOWN: {
        struct stat status {};
        // The name is resolved against the open folder, so the lookup does not depend on the path
        // still leading there. An entry that has vanished meanwhile is listed as other.
        if (::fstatat(folder, entry.d_name, &status, AT_SYMLINK_NOFOLLOW) == 0)
            return kindOf(status.st_mode);
        return Entry::Kind::other;
    }
    default: return Entry::Kind::other;
    }
}

} // namespace

std::vector<Entry> entries(const QByteArray &path, AtPath atPath)
{
    std::vector<Entry> listed;
    // O_NOFOLLOW makes the open fail when the last part of the path is a link, which gives an
    // empty list.
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (atPath == AtPath::refuseLink ? O_NOFOLLOW : 0);
    const int descriptor = ::open(path.constData(), flags);
    if (descriptor < 0)
        return listed;
    DIR *folder = ::fdopendir(descriptor);
    if (!folder) {
        ::close(descriptor);
        return listed;
    }
    while (const dirent *entry = ::readdir(folder)) {
        // The name is copied because the next readdir() may overwrite the entry.
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            listed.push_back({QByteArray(entry->d_name), kindOf(descriptor, *entry)});
    }
    ::closedir(folder); // closes the descriptor
    return listed;
}

} // namespace glimpsehold::FolderListing
