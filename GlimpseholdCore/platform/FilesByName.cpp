/*
 * Searches folder trees for regular files with given names and returns the paths found under each
 * name. Each root is walked with its own queue, while the set of folders already read is shared by
 * all roots and also counts towards the folder bound. When a bound is reached the search ends
 * quietly with what it has found so far.
 */
#include "platform/FilesByName.h"

#include <QFile>

#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace glimpsehold::FilesByName {

namespace {

QByteArray joined(const QByteArray &folder, const char *name)
{
    // A root such as "/" already ends in a slash, so "/" and "a" give "/a" and not "//a".
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

} // namespace

QHash<QByteArray, QStringList> below(const QSet<QByteArray> &names, const QStringList &roots, Bounds bounds)
{
    QHash<QByteArray, QStringList> found;
    if (names.isEmpty())
        return found;
    QSet<QPair<quint64, quint64>> read; // device and inode of each folder read
    const auto isDone = [&] {
        // Tested between folders only: a folder once begun is read to its end, even past the
        // deadline.
        return int(read.size()) >= bounds.folders || std::chrono::steady_clock::now() >= bounds.deadline;
    };
    for (const QString &root : roots) {
        // Breadth first, so what lies near the root is found before the bounds stop the search.
        std::deque<QByteArray> queue{QFile::encodeName(root)};
        bool isRoot = true;
        dev_t device = 0;
        while (!queue.empty() && !isDone()) {
            const QByteArray folder = std::move(queue.front());
            queue.pop_front();
            // A root may be reached through a link; nothing below it is.
            const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (isRoot ? 0 : O_NOFOLLOW));
            struct stat info {};
            if (fd < 0 || ::fstat(fd, &info) != 0) {
                if (fd >= 0)
                    ::close(fd);
                // Cleared on failure as well; a root that cannot be opened leaves the queue empty
                // and the next root is tried.
                isRoot = false;
                continue;
            }
            if (isRoot)
                device = info.st_dev;
            isRoot = false;
            // Keeps the walk on the root's own file system and reads no folder twice. With roots
            // "/a" and "/a/b" on one device, "b" is read under the first and skipped under the
            // second.
            if (info.st_dev != device || read.contains({quint64(info.st_dev), quint64(info.st_ino)})) {
                ::close(fd);
                continue;
            }
            read.insert({quint64(info.st_dev), quint64(info.st_ino)});
            // On success the stream owns the descriptor and closedir() closes it; on failure it is
            // still ours to close.
            DIR *directory = ::fdopendir(fd);
            if (!directory) {
                ::close(fd);
                continue;
            }
            while (const dirent *entry = ::readdir(directory)) {
                if (entry->d_name[0] == '.')
                    continue; // ".", ".." and hidden entries
                unsigned char type = entry->d_type;
                // Some file systems do not report a type, so it is looked up without following a
                // link. Links match neither branch below and are passed over.
                if (type == DT_UNKNOWN) {
                    struct stat entryInfo {};
                    if (::fstatat(::dirfd(directory), entry->d_name, &entryInfo, AT_SYMLINK_NOFOLLOW) != 0)
                        continue;
                    type = S_ISDIR(entryInfo.st_mode) ? DT_DIR : S_ISREG(entryInfo.st_mode) ? DT_REG : DT_UNKNOWN;
                }
                if (type == DT_DIR) {
                    queue.push_back(joined(folder, entry->d_name));
                } else if (type == DT_REG) {
                    const QByteArray name(entry->d_name);
                    // The same name in several folders adds one path for each, in the order they
                    // are met.
                    if (names.contains(name))
                        found[name] << QFile::decodeName(joined(folder, entry->d_name));
                }
            }
            ::closedir(directory);
        }
    }
    return found;
}

} // namespace glimpsehold::FilesByName
