#include "platform/FileBookmark.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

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
constexpr quint32 maxPathLength = 4096;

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
        return major(device) == deviceMajor && minor(device) == deviceMinor;
    }
};

struct Bookmark {
    Identity identity;
    QByteArray path;
};

std::optional<Identity> identityAt(int directory, const char *path, int flags)
{
    struct statx info {};
    if (::statx(directory, path, flags, STATX_INO | STATX_BTIME, &info) != 0)
        return std::nullopt;
    Identity identity;
    identity.deviceMajor = info.stx_dev_major;
    identity.deviceMinor = info.stx_dev_minor;
    identity.inode = info.stx_ino;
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
        for (const char byte : take(sizeof(T)))
            value = (value << 8) | quint8(byte);
        return T(value);
    }
    QByteArray take(qsizetype count)
    {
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
    const QByteArray &m_bytes;
    qsizetype m_position = 0;
    bool m_ok = true;
};

std::optional<Bookmark> decode(const QByteArray &bytes)
{
    Reader reader(bytes);
    if (reader.take(sizeof magic) != QByteArray(magic, sizeof magic))
        return std::nullopt;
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
    if (length == 0 || length > maxPathLength)
        return std::nullopt;
    bookmark.path = reader.take(qsizetype(length));
    if (!reader.isComplete() || (flags & ~hasBirthTimeFlag) != 0 || !bookmark.path.startsWith('/')
        || bookmark.path.contains('\0'))
        return std::nullopt;
    return bookmark;
}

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
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

QByteArray joined(const QByteArray &folder, const char *name)
{
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

// Breadth-first below each root in turn, so the nearest match wins and the
// original folder is searched before its siblings.
class Search {
public:
    explicit Search(const Identity &target) : m_target(target) {}

    std::optional<QByteArray> below(const QByteArray &root)
    {
        std::deque<std::pair<QByteArray, int>> queue{{root, 0}};
        bool isRoot = true;
        while (!queue.empty() && m_visited < maxEntriesVisited) {
            auto [folder, depth] = std::move(queue.front());
            queue.pop_front();
            // A root may be reached through a link the user made; nothing below it is.
            const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (isRoot ? 0 : O_NOFOLLOW);
            isRoot = false;
            if (auto found = scan(folder, depth, flags, queue))
                return found;
        }
        return std::nullopt;
    }

private:
    std::optional<QByteArray> scan(const QByteArray &folder, int depth, int flags,
                                   std::deque<std::pair<QByteArray, int>> &queue)
    {
        const int fd = ::open(folder.constData(), flags);
        if (fd < 0)
            return std::nullopt;
        struct stat info {};
        if (::fstat(fd, &info) != 0 || !m_target.isOnDevice(info.st_dev) || m_folders.contains(info.st_ino)) {
            ::close(fd);
            return std::nullopt;
        }
        m_folders.insert(info.st_ino);
        DIR *directory = ::fdopendir(fd);
        if (!directory) {
            ::close(fd);
            return std::nullopt;
        }
        std::optional<QByteArray> found;
        while (!found && m_visited < maxEntriesVisited) {
            const dirent *entry = ::readdir(directory);
            if (!entry)
                break;
            if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
                continue;
            ++m_visited;
            unsigned char type = entry->d_type;
            if (type == DT_UNKNOWN) {
                struct stat entryInfo {};
                if (::fstatat(::dirfd(directory), entry->d_name, &entryInfo, AT_SYMLINK_NOFOLLOW) != 0)
                    continue;
                type = S_ISDIR(entryInfo.st_mode) ? DT_DIR : S_ISREG(entryInfo.st_mode) ? DT_REG : DT_UNKNOWN;
            }
            if (type == DT_DIR) {
                if (entry->d_name[0] != '.' && depth < searchDepth)
                    queue.emplace_back(joined(folder, entry->d_name), depth + 1);
            } else if (type == DT_REG && entry->d_ino == m_target.inode) {
                const auto identity = identityAt(::dirfd(directory), entry->d_name, AT_SYMLINK_NOFOLLOW);
                if (identity && m_target.isSameFile(*identity))
                    found = joined(folder, entry->d_name);
            }
        }
        ::closedir(directory);
        return found;
    }

    Identity m_target;
    QSet<ino_t> m_folders; // one device, so the inode names a folder
    int m_visited = 0;
};

} // namespace

std::optional<QByteArray> create(const QString &path)
{
    if (path.isEmpty())
        return std::nullopt;
    const QByteArray absolute = QFile::encodeName(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    if (absolute.size() > qsizetype(maxPathLength) || absolute.contains('\0'))
        return std::nullopt;
    const auto identity = identityAt(AT_FDCWD, absolute.constData(), 0);
    if (!identity)
        return std::nullopt;
    return encode({*identity, absolute});
}

std::optional<Resolution> resolve(const QByteArray &bytes)
{
    const auto bookmark = decode(bytes);
    if (!bookmark)
        return std::nullopt;
    const QString storedPath = QFile::decodeName(bookmark->path);
    const auto atPath = identityAt(AT_FDCWD, bookmark->path.constData(), 0);
    if (atPath && bookmark->identity.isSameFile(*atPath))
        return Resolution{storedPath, false};

    Search search(bookmark->identity);
    const QByteArray folder = parentOf(bookmark->path);
    for (const QByteArray &root : {folder, parentOf(folder)}) {
        if (const auto found = search.below(root))
            return Resolution{QFile::decodeName(*found), true};
    }
    // Replaced in place (editors often save through a new file): follow the name.
    if (atPath)
        return Resolution{storedPath, true};
    return std::nullopt;
}

} // namespace glimpsehold::FileBookmark
