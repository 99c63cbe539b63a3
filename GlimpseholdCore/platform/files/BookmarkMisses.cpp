/*
 * Remembers bookmarks whose search failed, until a folder that search would look into appears
 * different. prepare() stamps the folder trees before the search, remember() ties the failed
 * bookmark to that survey, and revalidate() takes the stamps afresh and drops what no longer
 * matches. Files missing from the same folder share one survey, keyed by the folder's path.
 * survey() has to cover the folders FileBookmark's search visits, or a returning file could go
 * unnoticed.
 */
#include "platform/files/BookmarkMisses.h"

#include "models/PathNames.h"
#include "platform/files/FileBookmark.h"

#include <QFile>
#include <QSet>

#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace glimpsehold {

namespace {

QByteArray parentOf(const QByteArray &path)
{
    // A slash at index 0, or none at all, gives "/": the parent of "/a" is "/", and so is that of
    // "/" itself.
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

QByteArray joined(const QByteArray &folder, const char *name)
{
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

qint64 nanoseconds(const timespec &time)
{
    return qint64(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

} // namespace

BookmarkMisses::FolderStamp BookmarkMisses::stampOf(const QByteArray &path, bool followsLink)
{
    FolderStamp stamp;
    stamp.path = path;
    stamp.followsLink = followsLink;
    struct stat info {};
    const int result = followsLink ? ::stat(path.constData(), &info) : ::lstat(path.constData(), &info);
    // An absent folder keeps exists false and its numbers zero, so it equals a later stamp of the
    // same absence and differs once a folder appears there.
    if (result != 0 || !S_ISDIR(info.st_mode))
        return stamp;
    stamp.exists = true;
    stamp.device = info.st_dev;
    stamp.inode = info.st_ino;
    stamp.modified = nanoseconds(info.st_mtim);
    // The change time moves even when a program sets the modification time back.
    stamp.changed = nanoseconds(info.st_ctim);
    return stamp;
}

// Every folder FileBookmark's search may open for a file in `folder`: the
// folder and its parent (absent ones too, so their return is noticed), and
// below them the same folders the search descends into, on the same device.
std::optional<QList<BookmarkMisses::FolderStamp>> BookmarkMisses::survey(const QByteArray &folder)
{
    const QByteArray roots[] = {folder, parentOf(folder)};
    QList<FolderStamp> stamps;
    std::optional<quint64> device;
    for (const QByteArray &root : roots) {
        const FolderStamp stamp = stampOf(root, true);
        stamps << stamp;
        // The first root that exists sets the device, so the folder itself takes precedence over
        // its parent.
        if (stamp.exists && !device)
            device = stamp.device;
    }
    if (!device)
        return stamps;

    // Inode numbers are enough as keys because only one device is let in. The folder is met again
    // as a child of its parent, and this keeps it from being walked twice.
    QSet<quint64> seen;
    int visited = 0;
    std::deque<std::pair<QByteArray, int>> queue;
    for (const QByteArray &root : roots)
        queue.emplace_back(root, 0);
    for (int index = 0; !queue.empty(); ++index) {
        auto [path, depth] = std::move(queue.front());
        queue.pop_front();
        // The roots were queued first and index advances on every pop, even after a continue, so 0
        // and 1 are the roots.
        const bool isRoot = index < 2;
        // Below the roots, a folder swapped for a link since it was listed is refused.
        const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (isRoot ? 0 : O_NOFOLLOW));
        if (fd < 0)
            continue;
        struct stat info {};
        if (::fstat(fd, &info) != 0 || info.st_dev != *device || seen.contains(info.st_ino)) {
            ::close(fd);
            continue;
        }
        seen.insert(info.st_ino);
        // The roots have their stamps already. This one is taken before the listing, so that an
        // entry added meanwhile counts as a change.
        if (!isRoot)
            stamps << stampOf(path, false);
        // On success the stream owns fd and closedir() closes it; only after a failure is it still
        // ours to close.
        DIR *directory = ::fdopendir(fd);
        if (!directory) {
            ::close(fd);
            continue;
        }
        while (const dirent *entry = ::readdir(directory)) {
            if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
                continue;
            // Past the search's own bound, what it finds depends on more than these folders.
            if (++visited > FileBookmark::maxEntriesVisited) {
                ::closedir(directory);
                return std::nullopt;
            }
            unsigned char type = entry->d_type;
            // Some filesystems don't report a type, so the entry itself is asked, without
            // following links.
            if (type == DT_UNKNOWN) {
                struct stat entryInfo {};
                if (::fstatat(::dirfd(directory), entry->d_name, &entryInfo, AT_SYMLINK_NOFOLLOW) == 0
                    && S_ISDIR(entryInfo.st_mode))
                    type = DT_DIR;
            }
            // Folders at the depth limit are still stamped and listed, but their subfolders aren't
            // queued.
            if (type == DT_DIR && entry->d_name[0] != '.' && depth < FileBookmark::searchDepth)
                queue.emplace_back(joined(path, entry->d_name), depth + 1);
        }
        ::closedir(directory);
    }
    return stamps;
}

std::optional<QString> BookmarkMisses::prepare(const QString &filePath)
{
    const QString folder = PathNames::parentFolder(filePath);
    if (m_surveys.contains(folder))
        return folder;
    std::optional<QList<FolderStamp>> stamps = survey(QFile::encodeName(folder));
    if (!stamps)
        return std::nullopt;
    m_surveys.insert(folder, std::move(*stamps));
    return folder;
}

void BookmarkMisses::remember(const QByteArray &bookmark, const QString &survey)
{
    // A revalidate() since prepare() may have dropped the survey, and a miss without one has
    // nothing to vouch for it.
    if (m_surveys.contains(survey))
        m_misses.insert(bookmark, survey);
}

void BookmarkMisses::revalidate()
{
    for (auto survey = m_surveys.begin(); survey != m_surveys.end();) {
        const bool unchanged = std::all_of(survey->cbegin(), survey->cend(), [](const FolderStamp &stamp) {
            return stampOf(stamp.path, stamp.followsLink) == stamp;
        });
        survey = unchanged ? std::next(survey) : m_surveys.erase(survey);
    }
    // This has to follow the erasing above, since a miss is judged by whether its survey is still
    // there.
    m_misses.removeIf([this](const auto &miss) { return !m_surveys.contains(miss.value()); });
    // Surveys taken for files that were found again serve no one.
    QSet<QString> used;
    for (const QString &survey : std::as_const(m_misses))
        used.insert(survey);
    m_surveys.removeIf([&](const auto &survey) { return !used.contains(survey.key()); });
}

} // namespace glimpsehold
