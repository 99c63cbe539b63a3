/*
 * Remembers a file by identity as well as by path, so that it can be found after a move or rename.
 * create() packs the device, inode, birth time and absolute path into bytes, and decode() checks
 * them strictly on the way back. resolve() tries the stored path first, then a bounded search near
 * it, and last accepts whatever now has the old name. searchBelow() looks for many bookmarks at
 * once under roots the caller gives. Both searches use Search, which compares identities and never
 * names.
 */
#include "platform/FileBookmark.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <chrono>
#include <limits>

#include <cerrno>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace glimpsehold::FileBookmark {

namespace {

// Stored form, big-endian: "GHBM", version (u16), flags (u16), device major
// and minor (u32 each), inode (u64), birth time seconds (i64) and nanoseconds
// (u32), path length (u32) and the encoded path. Later versions keep the
// magic and the version field, so old bookmarks stay readable.
constexpr char magic[4] = {'G', 'H', 'B', 'M'};
constexpr quint16 currentVersion = 1;
constexpr quint16 hasBirthTimeFlag = 0x1;
// Counted in encoded bytes and enforced by both create() and decode(), so a bookmark that was made
// can also be read.
constexpr quint32 maxPathLength = 4096;

// Inode numbers are unique only within one file system, so the device belongs to the identity.
struct Identity {
    quint32 deviceMajor = 0;
    quint32 deviceMinor = 0;
    quint64 inode = 0;
    bool hasBirthTime = false;
    qint64 birthSeconds = 0;
    quint32 birthNanoseconds = 0;

    // Birth time tells a file from a later one that reuses the inode number;
    // it is compared only where both sides know it.
    [[nodiscard]] bool isSameFile(const Identity &other) const
    {
        if (deviceMajor != other.deviceMajor || deviceMinor != other.deviceMinor || inode != other.inode)
            return false;
        if (!hasBirthTime || !other.hasBirthTime)
            return true;
        return birthSeconds == other.birthSeconds && birthNanoseconds == other.birthNanoseconds;
    }
    [[nodiscard]] bool isOnDevice(dev_t device) const
    {
        // stat() gives the device as one number and statx() in two parts; splitting it makes them
        // comparable.
        return major(device) == deviceMajor && minor(device) == deviceMinor;
    }
};

struct Bookmark {
    Identity identity;
    QByteArray path;
};

// With flags of 0 a link at the path is followed and its target identified; AT_SYMLINK_NOFOLLOW
// identifies the link itself. None when the call fails, as for a missing file.
std::optional<Identity> identityAt(int directory, const char *path, int flags)
{
    struct statx info {};
    if (::statx(directory, path, flags, STATX_INO | STATX_BTIME, &info) != 0)
        return std::nullopt;
    Identity identity;
    identity.deviceMajor = info.stx_dev_major;
    identity.deviceMinor = info.stx_dev_minor;
    identity.inode = info.stx_ino;
    // Some file systems keep no birth time; the returned mask tells whether the field was filled
    // in.
    identity.hasBirthTime = (info.stx_mask & STATX_BTIME) != 0;
    if (identity.hasBirthTime) {
        identity.birthSeconds = info.stx_btime.tv_sec;
        identity.birthNanoseconds = info.stx_btime.tv_nsec;
    }
    return identity;
}

template <typename T>
void append(QByteArray &out, T value)
{
    // Highest byte first: a quint16 of 1 is written as 0x00, then 0x01. The cast to quint64 keeps
    // the bit pattern of a negative birth time, which read() casts back.
    for (int shift = int(sizeof(T) * 8) - 8; shift >= 0; shift -= 8)
        out.append(char((quint64(value) >> shift) & 0xff));
}

// Reads big-endian fields and remembers any attempt to read past the end.
class Reader {
public:
    explicit Reader(const QByteArray &bytes) : m_bytes(bytes) {}

    template <typename T>
    T read()
    {
        quint64 value = 0;
        // The bytes 0x01 0x02 give 1, then 1 * 256 + 2 = 258. The cast stops a byte above 0x7f
        // from being sign-extended over the bits already read.
        for (const char byte : take(sizeof(T)))
            value = (value << 8) | quint8(byte);
        return T(value);
    }
    QByteArray take(qsizetype count)
    {
        // Subtracting from the size avoids the overflow that adding count to the position could
        // cause. One failure makes every later take() empty and every read() zero, so a caller can
        // read all fields and check once at the end.
        if (!m_ok || count > m_bytes.size() - m_position) {
            m_ok = false;
            return {};
        }
        const QByteArray part = m_bytes.mid(m_position, count);
        m_position += count;
        return part;
    }
    [[nodiscard]] bool isComplete() const { return m_ok && m_position == m_bytes.size(); }

private:
    // A reference, so the bytes must outlive the reader.
    const QByteArray &m_bytes;
    qsizetype m_position = 0;
    bool m_ok = true;
};

// Gives none unless the bytes are exactly one well-formed bookmark. The fields before the path
// take 40 bytes, so a path of 8 bytes makes 48 in all.
std::optional<Bookmark> decode(const QByteArray &bytes)
{
    Reader reader(bytes);
    if (reader.take(sizeof magic) != QByteArray(magic, sizeof magic))
        return std::nullopt;
    // The layout after this field depends on the version, so another one is rejected before more
    // is read.
    if (reader.read<quint16>() != currentVersion)
        return std::nullopt;
    Bookmark bookmark;
    const auto flags = reader.read<quint16>();
    bookmark.identity.deviceMajor = reader.read<quint32>();
    bookmark.identity.deviceMinor = reader.read<quint32>();
    bookmark.identity.inode = reader.read<quint64>();
    bookmark.identity.hasBirthTime = (flags & hasBirthTimeFlag) != 0;
    bookmark.identity.birthSeconds = reader.read<qint64>();
    bookmark.identity.birthNanoseconds = reader.read<quint32>();
    const auto length = reader.read<quint32>();
    // Checked before the length is used; a truncated header also ends here, since its length reads
    // as 0.
    if (length == 0 || length > maxPathLength)
        return std::nullopt;
    bookmark.path = reader.take(qsizetype(length));
    // Leftover bytes, unknown flags and a relative path are refused. So is a NUL, at which the
    // system calls would cut the path short.
    if (!reader.isComplete() || (flags & ~hasBirthTimeFlag) != 0 || !bookmark.path.startsWith('/')
        || bookmark.path.contains('\0'))
        return std::nullopt;
    return bookmark;
}

// Field order and widths must mirror decode(); the birth time is written as zeros when it is
// unknown, so the layout stays fixed.
QByteArray encode(const Bookmark &bookmark)
{
    QByteArray out(magic, sizeof magic);
    append<quint16>(out, currentVersion);
    append<quint16>(out, bookmark.identity.hasBirthTime ? hasBirthTimeFlag : 0);
    append<quint32>(out, bookmark.identity.deviceMajor);
    append<quint32>(out, bookmark.identity.deviceMinor);
    append<quint64>(out, bookmark.identity.inode);
    append<qint64>(out, bookmark.identity.birthSeconds);
    append<quint32>(out, bookmark.identity.birthNanoseconds);
    append<quint32>(out, quint32(bookmark.path.size()));
    out.append(bookmark.path);
    return out;
}

QByteArray parentOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    // "/a/b.png" gives "/a"; "/b.png" and "/" both give "/", so climbing stops at the top.
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

QByteArray joined(const QByteArray &folder, const char *name)
{
    // Keeps "/" and "a" from becoming "//a".
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

// Breadth-first below each root in turn, so the nearest match wins and the
// original folder is searched before its siblings. Only folders on the
// targets' device are entered (never another file system), never through a
// link below a root, never hidden ones below a root.
class Search {
public:
    // Limits for the whole life of a Search, not for each root, except the depth, which is counted
    // from the root. The defaults amount to no limit.
    struct Bounds {
        int depth = std::numeric_limits<int>::max();
        int entries = std::numeric_limits<int>::max();
        std::optional<std::chrono::steady_clock::time_point> deadline;
        int folders = std::numeric_limits<int>::max();
    };

    Search(QList<Identity> targets, Bounds bounds) : m_targets(std::move(targets)), m_bounds(bounds)
    {
        // One slot for each target, in the same order; a slot stays empty until its file is found.
        m_found.resize(m_targets.size());
    }

    /// Searches below `root` for the targets not found yet.
    void below(const QByteArray &root)
    {
        std::deque<std::pair<QByteArray, int>> queue{{root, 0}};
        bool isRoot = true;
        while (!queue.empty() && !isDone()) {
            // Moved out before the pop, which destroys the front element.
            auto [folder, depth] = std::move(queue.front());
            queue.pop_front();
            // A root may be reached through a link the user made; nothing below it is.
            const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (isRoot ? 0 : O_NOFOLLOW);
            isRoot = false;
            scan(folder, depth, flags, queue);
        }
        if (!queue.empty() && !allFound())
            m_complete = false;
    }

    [[nodiscard]] const QList<std::optional<QByteArray>> &found() const { return m_found; }
    /// Whether every folder in reach was looked at (no bound stopped the search).
    [[nodiscard]] bool isComplete() const { return m_complete; }

private:
    [[nodiscard]] bool allFound() const
    {
        return std::all_of(m_found.cbegin(), m_found.cend(), [](const auto &path) { return path.has_value(); });
    }
    [[nodiscard]] bool isDone()
    {
        // Finding everything is tested before the limits, so a search that succeeds just as it
        // reaches one is not marked incomplete.
        if (allFound())
            return true;
        const bool outOfTime = m_bounds.deadline && std::chrono::steady_clock::now() >= *m_bounds.deadline;
        if (m_visited >= m_bounds.entries || int(m_folders.size()) >= m_bounds.folders || outOfTime) {
            m_complete = false;
            return true;
        }
        return false;
    }
    [[nodiscard]] bool isOnTargetDevice(dev_t device) const
    {
        return std::any_of(m_targets.cbegin(), m_targets.cend(),
                           [&](const Identity &target) { return target.isOnDevice(device); });
    }

    void scan(const QByteArray &folder, int depth, int flags, std::deque<std::pair<QByteArray, int>> &queue)
    {
        const int fd = ::open(folder.constData(), flags);
        if (fd < 0)
            return;
        struct stat info {};
        // Asked of the open descriptor, so the answer concerns the very folder about to be read. A
        // folder already read under an earlier root is skipped here, together with what lies below
        // it.
        if (::fstat(fd, &info) != 0 || !isOnTargetDevice(info.st_dev)
            || m_folders.contains({quint64(info.st_dev), quint64(info.st_ino)})) {
            ::close(fd);
            return;
        }
        m_folders.insert({quint64(info.st_dev), quint64(info.st_ino)});
        // From here the directory stream owns the descriptor and closedir() closes it; only when
        // this fails must it be closed by hand.
        DIR *directory = ::fdopendir(fd);
        if (!directory) {
            ::close(fd);
            return;
        }
        // Tested for each entry, so one huge folder cannot run far past a limit.
        while (!isDone()) {
            const dirent *entry = ::readdir(directory);
            if (!entry)
                break;
            if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
                continue;
            ++m_visited;
            unsigned char type = entry->d_type;
            // Some file systems do not report the type while listing. A link stays unknown here,
            // as it is not followed, and is passed over below.
            if (type == DT_UNKNOWN) {
                struct stat entryInfo {};
                if (::fstatat(::dirfd(directory), entry->d_name, &entryInfo, AT_SYMLINK_NOFOLLOW) != 0)
                    continue;
                type = S_ISDIR(entryInfo.st_mode) ? DT_DIR : S_ISREG(entryInfo.st_mode) ? DT_REG : DT_UNKNOWN;
            }
            if (type == DT_DIR) {
                // With a depth limit of 2, folders at depth 2 are still read, but their subfolders
                // are not queued.
                if (entry->d_name[0] != '.' && depth < m_bounds.depth)
                    queue.emplace_back(joined(folder, entry->d_name), depth + 1);
                continue;
            }
            if (type != DT_REG)
                continue;
            for (qsizetype i = 0; i < m_targets.size(); ++i) {
                // The inode number comes free with the listing, so the costlier statx() runs only
                // on a match. The loop goes on after a hit because two bookmarks may name the same
                // file.
                if (m_found[i] || entry->d_ino != m_targets[i].inode)
                    continue;
                const auto identity = identityAt(::dirfd(directory), entry->d_name, AT_SYMLINK_NOFOLLOW);
                if (identity && m_targets[i].isSameFile(*identity))
                    m_found[i] = joined(folder, entry->d_name);
            }
        }
        ::closedir(directory);
    }

    QList<Identity> m_targets;
    Bounds m_bounds;
    QList<std::optional<QByteArray>> m_found;
    QSet<QPair<quint64, quint64>> m_folders; // device and inode of each folder read
    int m_visited = 0;
    bool m_complete = true;
};

} // namespace

// Needs an existing file, as the identity is read from disk. For a link the identity is that of
// its target, while the stored path stays that of the link.
std::optional<QByteArray> create(const QString &path)
{
    if (path.isEmpty())
        return std::nullopt;
    // Removes "." and ".." from the text, so "/a/b/../c" is stored as "/a/c".
    const QByteArray absolute = QFile::encodeName(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    if (absolute.size() > qsizetype(maxPathLength) || absolute.contains('\0'))
        return std::nullopt;
    const auto identity = identityAt(AT_FDCWD, absolute.constData(), 0);
    if (!identity)
        return std::nullopt;
    return encode({*identity, absolute});
}

// The result has one slot for each bookmark, in order; one that cannot be decoded keeps an empty
// slot.
FarSearch searchBelow(const QList<QByteArray> &bookmarks, const QStringList &roots, FarBounds bounds)
{
    QList<Identity> targets;
    // If the first of two bookmarks is unreadable, the second becomes target 0 with index 1, and
    // its path lands in slot 1.
    QList<qsizetype> indexes; // of each target in `bookmarks`
    for (qsizetype i = 0; i < bookmarks.size(); ++i) {
        if (const auto bookmark = decode(bookmarks[i])) {
            targets << bookmark->identity;
            indexes << i;
        }
    }
    FarSearch result;
    result.found.resize(bookmarks.size());
    if (targets.isEmpty())
        return result;
    Search search(targets, {std::numeric_limits<int>::max(), std::numeric_limits<int>::max(), bounds.deadline,
                            bounds.folders});
    // One search serves all roots, so files already found and folders already read carry over.
    for (const QString &root : roots)
        search.below(QFile::encodeName(root));
    for (qsizetype i = 0; i < targets.size(); ++i) {
        if (const std::optional<QByteArray> &path = search.found()[i])
            result.found[indexes[i]] = QFile::decodeName(*path);
    }
    result.isComplete = search.isComplete();
    return result;
}

// None means the bookmark is unreadable; false means that the path holds another file or nothing.
// A link is judged as itself, not by its target.
std::optional<bool> isFileOf(const QByteArray &bookmark, const QString &path)
{
    const auto decoded = decode(bookmark);
    if (!decoded)
        return std::nullopt;
    const auto identity = identityAt(AT_FDCWD, QFile::encodeName(path).constData(), AT_SYMLINK_NOFOLLOW);
    return identity && decoded->identity.isSameFile(*identity);
}

std::optional<Resolution> resolve(const QByteArray &bytes)
{
    const auto bookmark = decode(bytes);
    if (!bookmark)
        return std::nullopt;
    const QString storedPath = QFile::decodeName(bookmark->path);
    // Follows links just as create() did, so an unchanged link still matches.
    const auto atPath = identityAt(AT_FDCWD, bookmark->path.constData(), 0);
    if (atPath && bookmark->identity.isSameFile(*atPath))
        return Resolution{storedPath, false};

    // Both roots share the limit on entries: the second gets what the first left over.
    Search search({bookmark->identity}, {searchDepth, maxEntriesVisited, std::nullopt});
    const QByteArray folder = parentOf(bookmark->path);
    // For "/data/shots/a.png" this searches "/data/shots", then "/data", where the first folder is
    // not read again.
    for (const QByteArray &root : {folder, parentOf(folder)}) {
        search.below(root);
        if (const std::optional<QByteArray> &found = search.found().first())
            return Resolution{QFile::decodeName(*found), true};
    }
    // Replaced in place (editors often save through a new file): follow the name.
    if (atPath)
        return Resolution{storedPath, true};
    return std::nullopt;
}

} // namespace glimpsehold::FileBookmark
