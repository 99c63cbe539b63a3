/*
 * Turns a file's path and on-disk identity into a byte string and later uses those bytes to find
 * the file again. Creation examines the path and encodes the result; the lookups decode first,
 * give up on bytes that do not parse, and then compare identities instead of names. Search keeps
 * its targets and their results in two lists matched by index and is fed by callbacks from a
 * FolderWalk. It serves both the near search for one bookmark and the far search for many, with
 * its roots handed over one after another.
 */
#include "platform/files/FileBookmark.h"

#include "platform/files/FolderWalk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace glimpsehold::FileBookmark {

namespace {

// Stored form, big-endian: "GHBM", version (u16), flags (u16), device major
// and minor (u32 each), inode (u64), birth time seconds (i64) and nanoseconds
// (u32), path length (u32) and the encoded path. Later versions keep the
// magic and the version field, so old bookmarks stay readable.
constexpr char magic[4] = {'G', 'H', 'B', 'M'};
// decode accepts this exact number and no other, so raising it makes stored bookmarks unreadable
// unless decode also learns to read the old layout.
constexpr quint16 currentVersion = 1;
constexpr quint16 hasBirthTimeFlag = 0x1;
// Counted in encoded bytes, not characters. create and decode both enforce it, so a path that
// create accepts is not refused for its length later.
constexpr quint32 maxPathLength = 4096;

// The birth fields mean something only while hasBirthTime is set; identityAt leaves them at zero
// otherwise.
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
        // The stored halves are compared because statx reports major and minor separately, while a
        // folder walk hands over a packed dev_t.
        return major(device) == deviceMajor && minor(device) == deviceMinor;
    }
};

struct Bookmark {
    Identity identity;
    QByteArray path;
};

// A relative `path` is resolved against `directory`. With flags 0 a link at the end is followed;
// with AT_SYMLINK_NOFOLLOW the link itself is examined. A failure of any kind gives none, without
// its reason.
std::optional<Identity> identityAt(int directory, const char *path, int flags)
{
    struct statx info {};
    if (::statx(directory, path, flags, STATX_INO | STATX_BTIME, &info) != 0)
        return std::nullopt;
    Identity identity;
    identity.deviceMajor = info.stx_dev_major;
    identity.deviceMinor = info.stx_dev_minor;
    identity.inode = info.stx_ino;
    // Not every file system records a birth time. The kernel marks the fields it filled in
    // stx_mask, so this bit decides, not a zero in the time itself.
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
    // Most significant byte first: a quint16 of 0x0102 is shifted by 8 and then 0, giving the
    // bytes 01 02. A negative qint64 keeps its bit pattern through the cast to quint64, and
    // Reader::read casts it back.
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
        // After a failed take the loop has no bytes and the value is 0, so decode can read field
        // after field and test for truncation once at the end.
        for (const char byte : take(sizeof(T)))
            value = (value << 8) | quint8(byte);
        return T(value);
    }
    QByteArray take(qsizetype count)
    {
        // The position never exceeds the size, so the subtraction cannot go negative, and no sum
        // with a huge count can overflow. A failure sticks: later takes fail too, even where fewer
        // bytes would fit.
        if (!m_ok || count > m_bytes.size() - m_position) {
            m_ok = false;
            return {};
        }
        const QByteArray part = m_bytes.mid(m_position, count);
        m_position += count;
        return part;
    }
    // Bytes left over count as a failure too, not just bytes missing.
    [[nodiscard]] bool isComplete() const { return m_ok && m_position == m_bytes.size(); }

private:
    // A reference, so the array must outlive the reader.
    const QByteArray &m_bytes;
    qsizetype m_position = 0;
    bool m_ok = true;
};

std::optional<Bookmark> decode(const QByteArray &bytes)
{
    Reader reader(bytes);
    if (reader.take(sizeof magic) != QByteArray(magic, sizeof magic))
        return std::nullopt;
    // Tested before the other fields are read, because their layout depends on the version.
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
    // Input cut off before this field reads as length 0 and ends here as well.
    if (length == 0 || length > maxPathLength)
        return std::nullopt;
    bookmark.path = reader.take(qsizetype(length));
    // Unknown flag bits are refused instead of ignored. A NUL inside the path would cut it short
    // when it is passed to statx as a C string.
    if (!reader.isComplete() || (flags & ~hasBirthTimeFlag) != 0 || !bookmark.path.startsWith('/')
        || bookmark.path.contains('\0'))
        return std::nullopt;
    return bookmark;
}

QByteArray encode(const Bookmark &bookmark)
{
    // The order and widths must mirror the reads in decode. The fixed fields take 40 bytes, so a
    // bookmark of "/a/b" is 44 bytes long.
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
    // "/a/b" gives "/a"; "/a" and "/" both give "/", so going up stops at the root.
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

// Below each root in turn, nearest first, for the targets not found yet:
// only folders on the targets' devices are entered (never another file system).
class Search {
public:
    Search(QList<Identity> targets, FolderWalk::Bounds bounds) : m_targets(std::move(targets)), m_walk(bounds)
    {
        // One slot for each target: index i means the same target in both lists.
        m_found.resize(m_targets.size());
    }

    void below(const QByteArray &root)
    {
        m_walk.below(
            root,
            [this](dev_t device) {
                return std::any_of(m_targets.cbegin(), m_targets.cend(),
                                   [&](const Identity &target) { return target.isOnDevice(device); });
            },
            [this](const FolderWalk::File &file) { match(file); }, [this] { return allFound(); });
    }

    [[nodiscard]] const QList<std::optional<QByteArray>> &found() const { return m_found; }
    /// Whether every folder in reach was looked at (no bound stopped the search).
    [[nodiscard]] bool isComplete() const { return m_walk.isComplete(); }

private:
    [[nodiscard]] bool allFound() const
    {
        return std::all_of(m_found.cbegin(), m_found.cend(), [](const auto &path) { return path.has_value(); });
    }
    void match(const FolderWalk::File &file)
    {
        for (qsizetype i = 0; i < m_targets.size(); ++i) {
            // Comparing inode numbers costs no system call, so statx runs just for likely entries.
            // A target already found is skipped, so the first of several hard links wins.
            if (m_found[i] || file.inode != m_targets[i].inode)
                continue;
            // Looked up through the open folder's descriptor, so the folder's own path is not
            // resolved again. There is no break after a match: two bookmarks of one file both
            // receive its path.
            const auto identity = identityAt(file.folderDescriptor, file.name, AT_SYMLINK_NOFOLLOW);
            if (identity && m_targets[i].isSameFile(*identity))
                m_found[i] = FolderWalk::joined(file.folder, file.name);
        }
    }

    QList<Identity> m_targets;
    FolderWalk m_walk;
    QList<std::optional<QByteArray>> m_found;
};

} // namespace

std::optional<QByteArray> create(const QString &path)
{
    if (path.isEmpty())
        return std::nullopt;
    // cleanPath works on the text alone, so links in the path are stored as they were given, not
    // resolved.
    const QByteArray absolute = QFile::encodeName(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    if (absolute.size() > qsizetype(maxPathLength) || absolute.contains('\0'))
        return std::nullopt;
    // Follows a final link: the identity is that of the link's target, while the stored path names
    // the link. resolve examines the stored path the same way.
    const auto identity = identityAt(AT_FDCWD, absolute.constData(), 0);
    if (!identity)
        return std::nullopt;
    return encode({*identity, absolute});
}

FarSearch searchBelow(const QList<QByteArray> &bookmarks, const QStringList &roots, FarBounds bounds)
{
    QList<Identity> targets;
    QList<qsizetype> indexes; // of each target in `bookmarks`
    for (qsizetype i = 0; i < bookmarks.size(); ++i) {
        if (const auto bookmark = decode(bookmarks[i])) {
            targets << bookmark->identity;
            // Undecodable bookmarks get no target, so positions shift: with the second of three
            // unreadable, `indexes` is 0, 2 and the second target's path goes to found[2].
            indexes << i;
        }
    }
    FarSearch result;
    result.found.resize(bookmarks.size());
    // With nothing to look for, the answer is complete and holds none for each bookmark.
    if (targets.isEmpty())
        return result;
    FolderWalk::Bounds walkBounds;
    walkBounds.deadline = bounds.deadline;
    walkBounds.folders = bounds.folders;
    Search search(targets, walkBounds);
    for (const QString &root : roots)
        search.below(QFile::encodeName(root));
    for (qsizetype i = 0; i < targets.size(); ++i) {
        if (const std::optional<QByteArray> &path = search.found()[i])
            result.found[indexes[i]] = QFile::decodeName(*path);
    }
    result.isComplete = search.isComplete();
    return result;
}

std::optional<bool> isFileOf(const QByteArray &bookmark, const QString &path)
{
    const auto decoded = decode(bookmark);
    if (!decoded)
        return std::nullopt;
    const auto identity = identityAt(AT_FDCWD, QFile::encodeName(path).constData(), AT_SYMLINK_NOFOLLOW);
    // A path that cannot be examined answers false; none is kept for unreadable bookmarks.
    return identity && decoded->identity.isSameFile(*identity);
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

    FolderWalk::Bounds walkBounds;
    walkBounds.depth = searchDepth;
    walkBounds.entries = maxEntriesVisited;
    Search search({bookmark->identity}, walkBounds);
    const QByteArray folder = parentOf(bookmark->path);
    // For "/home/u/a/x" this searches below "/home/u/a" and then "/home/u", so a rename in place
    // is found before the wider tree is read.
    for (const QByteArray &root : {folder, parentOf(folder)}) {
        search.below(root);
        // The moved file is preferred to a different one now at the stored path, which is why that
        // fallback waits until both roots have been searched.
        if (const std::optional<QByteArray> &found = search.found().first())
            return Resolution{QFile::decodeName(*found), true};
    }
    // Replaced in place (editors often save through a new file): follow the name.
    if (atPath)
        return Resolution{storedPath, true};
    return std::nullopt;
}

} // namespace glimpsehold::FileBookmark
