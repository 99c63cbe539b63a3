/*
 * Walks a folder tree with a queue instead of recursion. below() takes a folder from the front,
 * reports its plain files and puts its subfolders at the back, so nearer levels come first. The
 * entry count, the set of folders read and the completeness flag are not reset between calls, so
 * walks from several roots share one budget.
 */
#include "platform/files/FolderWalk.h"

#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace glimpsehold {

QByteArray FolderWalk::joined(const QByteArray &folder, const char *name)
{
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

bool FolderWalk::isOutOfBounds()
{
    const bool outOfTime = m_bounds.deadline && std::chrono::steady_clock::now() >= *m_bounds.deadline;
    if (m_entries >= m_bounds.entries || int(m_folders.size()) >= m_bounds.folders || outOfTime) {
        m_complete = false;
        return true;
    }
    return false;
}

void FolderWalk::below(const QByteArray &root, const std::function<bool(dev_t)> &acceptsDevice,
                       const std::function<void(const File &)> &onFile, const std::function<bool()> &isEnough)
{
    std::deque<std::pair<QByteArray, int>> queue{{root, 0}};
    bool isRoot = true;
    // isEnough is asked first, so a walk its caller ended is not marked incomplete by a bound
    // reached at the same moment.
    const auto isDone = [&] { return isEnough() || isOutOfBounds(); };
    while (!queue.empty() && !isDone()) {
        const auto [folder, depth] = std::move(queue.front());
        queue.pop_front();
        const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (isRoot ? 0 : O_NOFOLLOW));
        isRoot = false;
        if (fd < 0)
            continue;
        struct stat info {};
        // Checked on the open descriptor, so the device and inode are those of the very folder
        // about to be read.
        if (::fstat(fd, &info) != 0 || !acceptsDevice(info.st_dev)
            || m_folders.contains({quint64(info.st_dev), quint64(info.st_ino)})) {
            ::close(fd);
            continue;
        }
        m_folders.insert({quint64(info.st_dev), quint64(info.st_ino)});
        DIR *directory = ::fdopendir(fd);
        if (!directory) {
            ::close(fd);
            continue;
        }
        while (!isDone()) {
            const dirent *entry = ::readdir(directory);
            if (!entry)
                break;
            if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
                continue;
            ++m_entries;
            unsigned char type = entry->d_type;
            if (type == DT_UNKNOWN) {
                struct stat entryInfo {};
                if (::fstatat(::dirfd(directory), entry->d_name, &entryInfo, AT_SYMLINK_NOFOLLOW) != 0)
                    continue;
                // A link ends up as DT_UNKNOWN here, and both branches below pass it over.
                type = S_ISDIR(entryInfo.st_mode) ? DT_DIR : S_ISREG(entryInfo.st_mode) ? DT_REG : DT_UNKNOWN;
            }
            if (type == DT_DIR) {
                // The root has depth 0: with a depth bound of 1 its subfolders are queued at 1 and
                // read, but theirs are not. This cut leaves m_complete alone.
                if (entry->d_name[0] != '.' && depth < m_bounds.depth)
                    queue.emplace_back(joined(folder, entry->d_name), depth + 1);
            } else if (type == DT_REG) {
                onFile({::dirfd(directory), entry->d_name, folder, entry->d_ino});
            }
        }
        ::closedir(directory);
    }
    if (!queue.empty() && !isEnough())
        m_complete = false;
}

} // namespace glimpsehold
