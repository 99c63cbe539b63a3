/*
 * Reads one folder level with readdir() and tells a folder's state by stat(). visit() does the
 * reading and hands out names in place; entries() runs it and copies each name into a vector. A
 * folder that cannot be opened gives no entries, so neither tells it from an empty one.
 * settledStamp() passes on what stamp() finds once the last change is old enough.
 */
#include "platform/files/FolderListing.h"

#include <cstring>
#include <ctime>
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
    // A file system need not fill in d_type; one fstatat() relative to the open folder then finds
    // the kind. An entry deleted meanwhile counts as other.
    case DT_UNKNOWN: {
        struct stat status {};
        if (::fstatat(folder, entry.d_name, &status, AT_SYMLINK_NOFOLLOW) == 0)
            return kindOf(status.st_mode);
        return Entry::Kind::other;
    }
    default: return Entry::Kind::other;
    }
}

qint64 nanoseconds(const timespec &time)
{
    return qint64(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

} // namespace

std::vector<Entry> entries(const QByteArray &path, AtPath atPath)
{
    std::vector<Entry> listed;
    visit(path, atPath, [&](const char *name, Entry::Kind kind) { listed.push_back({QByteArray(name), kind}); });
    return listed;
}

void visit(const QByteArray &path, AtPath atPath, const std::function<void(const char *name, Entry::Kind kind)> &each)
{
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (atPath == AtPath::refuseLink ? O_NOFOLLOW : 0);
    const int descriptor = ::open(path.constData(), flags);
    if (descriptor < 0)
        return;
    // The stream owns the descriptor once this succeeds; until then it has to be closed by hand.
    DIR *folder = ::fdopendir(descriptor);
    if (!folder) {
        ::close(descriptor);
        return;
    }
    while (const dirent *entry = ::readdir(folder)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            each(entry->d_name, kindOf(descriptor, *entry));
    }
    ::closedir(folder); // closes the descriptor
}

std::optional<Stamp> stamp(const QByteArray &path)
{
    struct stat status {};
    if (::stat(path.constData(), &status) != 0 || !S_ISDIR(status.st_mode))
        return std::nullopt;
    return Stamp{quint64(status.st_dev), quint64(status.st_ino), nanoseconds(status.st_mtim),
                 nanoseconds(status.st_ctim)};
}

std::optional<Stamp> settledStamp(const QByteArray &path)
{
    constexpr qint64 settled = 5'000'000'000;
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // The clock is read before the stamp, so a slow stat() cannot make a change look older. With
    // now at 105 s, a change at 100 s passes and one at 101 s does not.
    const std::optional<Stamp> stamped = stamp(path);
    if (!stamped || nanoseconds(now) - stamped->modifiedNs < settled)
        return std::nullopt;
    return stamped;
}

} // namespace glimpsehold::FolderListing
