/*
 * Finds files in the freedesktop.org Trash folders and moves them back. foldersFor() names the
 * folders to look in, items() reads the info files of one through infoBytes() and parseInfo(), and
 * find() picks the item whose original path and Fingerprint both match. The Fingerprint to look
 * for comes from the caller, who can keep it as text with encoded() and decoded(). putBack() then
 * takes the item found.
 */
#include "platform/files/TrashedFiles.h"

#include "platform/files/ExclusiveRename.h"
#include "platform/files/FolderListing.h"
#include "platform/files/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace glimpsehold::TrashedFiles {

namespace {

const QByteArray infoSuffix = ".trashinfo";
// An info file is a few lines; anything larger is not one.
constexpr qint64 maxInfoSize = 64 * 1024;

QString joined(const QString &folder, const QString &name)
{
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

// Uses lstat, so a link is described as itself and not as what it points to. None stands for any
// failure, not only for a missing file.
std::optional<struct stat> statOf(const QString &path)
{
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return status;
}

bool isPlainFolder(const QString &path)
{
    const std::optional<struct stat> status = statOf(path);
    return status && S_ISDIR(status->st_mode);
}

// The home Trash may be reached through a link the user made; a volume's never is.
bool isReadable(const Folder &trash)
{
    if (trash.top.isEmpty())
        return QFileInfo(trash.path).isDir();
    if (!isPlainFolder(trash.path) || !isPlainFolder(joined(trash.path, u"files"_qs)))
        return false;
    const QString shared = joined(trash.top, u".Trash"_qs);
    // ".Trash-UID" sits directly in the top folder and is done here; only ".Trash/UID" has the
    // shared folder as its parent and needs the sticky check below.
    if (QFileInfo(trash.path).path() != shared)
        return true;
    const std::optional<struct stat> status = statOf(shared);
    return status && S_ISDIR(status->st_mode) && (status->st_mode & S_ISVTX) != 0;
}

std::optional<QByteArray> infoBytes(const QString &path)
{
    QFile file;
    if (RegularFile::open(file, path) != 0)
        return std::nullopt;
    // One byte past the limit is asked for: a file of exactly 65536 bytes is accepted, and 65537
    // bytes read prove it too large without reading the rest.
    QByteArray bytes = file.read(maxInfoSize + 1);
    if (bytes.size() > maxInfoSize)
        return std::nullopt;
    return bytes;
}

} // namespace

QList<Folder> foldersFor(const QString &top, const QString &homeTrash, uint uid)
{
    QList<Folder> folders{{QDir::cleanPath(homeTrash), {}}};
    if (top.isEmpty())
        return folders;
    const QString cleanTop = QDir::cleanPath(top);
    const QString id = QString::number(uid);
    for (const QString &path : {joined(cleanTop, u".Trash/"_qs + id), joined(cleanTop, u".Trash-"_qs + id)}) {
        // The home Trash may itself be one of these two paths; it is then listed once, with its
        // empty top.
        if (path != folders.first().path)
            folders << Folder{path, cleanTop};
    }
    return folders;
}

std::optional<Item> parseInfo(const QByteArray &bytes, const QString &top)
{
    std::optional<QByteArray> path;
    std::optional<QByteArray> date;
    bool inGroup = false;
    bool sawGroup = false;
    for (QByteArray line : bytes.split('\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        if (line.startsWith('[')) {
            // Keys count only under this header; a line opening another group turns reading off
            // until the header comes again.
            inGroup = line == "[Trash Info]";
            sawGroup = sawGroup || inGroup;
            continue;
        }
        if (!inGroup)
            continue;
        const qsizetype equals = line.indexOf('=');
        if (equals <= 0)
            continue;
        // The first Path and the first DeletionDate win; repeats are ignored.
        const QByteArray key = line.left(equals).trimmed();
        const QByteArray value = line.mid(equals + 1).trimmed();
        if (key == "Path" && !path)
            path = value;
        else if (key == "DeletionDate" && !date)
            date = value;
    }
    if (!sawGroup || !path || path->isEmpty())
        return std::nullopt;
    // Escapes stand for bytes, not characters, so they are undone before the name is decoded: in
    // UTF-8, "%C3%A9" is two bytes and one letter.
    const QByteArray decoded = QByteArray::fromPercentEncoding(*path);
    if (decoded.contains('\0'))
        return std::nullopt;
    QString original = QFile::decodeName(decoded);
    // Not QDir::isAbsolutePath, which takes ":name" for a Qt resource.
    if (!original.startsWith(u'/')) {
        if (top.isEmpty())
            return std::nullopt;
        original = joined(top, original);
    }
    Item item;
    item.originalPath = QDir::cleanPath(original);
    // A missing or unreadable date leaves deletedAt empty; the item still counts.
    if (date) {
        const QDateTime deletedAt = QDateTime::fromString(QString::fromLatin1(*date), Qt::ISODate);
        if (deletedAt.isValid())
            item.deletedAt = deletedAt;
    }
    return item;
}

Listing items(const Folder &trash, std::chrono::steady_clock::time_point deadline)
{
    Listing listing;
    listing.isReadable = isReadable(trash);
    if (!listing.isReadable)
        return listing;
    const QString infoFolder = joined(trash.path, u"info"_qs);
    const QString filesFolder = joined(trash.path, u"files"_qs);
    const auto atPath = trash.top.isEmpty() ? FolderListing::AtPath::followLink : FolderListing::AtPath::refuseLink;
    for (const FolderListing::Entry &entry : FolderListing::entries(QFile::encodeName(infoFolder), atPath)) {
        // Checked before each entry, so a deadline already past still reports a readable Trash,
        // but an incomplete one unless there is no entry at all.
        if (std::chrono::steady_clock::now() >= deadline) {
            listing.isComplete = false;
            break;
        }
        // A name that is only the suffix would leave no item name, and the path built from it
        // would be the "files" folder itself.
        if (entry.kind != FolderListing::Entry::Kind::file || !entry.name.endsWith(infoSuffix)
            || entry.name.size() == infoSuffix.size())
            continue;
        const QString info = joined(infoFolder, QFile::decodeName(entry.name));
        const std::optional<QByteArray> bytes = infoBytes(info);
        if (!bytes)
            continue;
        std::optional<Item> item = parseInfo(*bytes, trash.top);
        if (!item)
            continue;
        item->info = info;
        // "a.png.trashinfo" in "info" belongs to "a.png" in "files". Whether that file exists is
        // not checked here.
        item->file = joined(filesFolder, QFile::decodeName(entry.name.chopped(infoSuffix.size())));
        listing.items << *item;
    }
    return listing;
}

std::optional<Fingerprint> Fingerprint::of(const QString &path)
{
    const std::optional<struct stat> status = statOf(path);
    if (!status || !S_ISREG(status->st_mode))
        return std::nullopt;
    return Fingerprint{quint64(status->st_dev), quint64(status->st_ino), qint64(status->st_size),
                       qint64(status->st_mtim.tv_sec) * 1'000'000'000 + status->st_mtim.tv_nsec};
}

QByteArray Fingerprint::encoded() const
{
    // For example "file 2049 77 1200 1700000000000000000" and a line end; decoded() expects these
    // five fields in this order.
    return "file " + QByteArray::number(device) + ' ' + QByteArray::number(inode) + ' ' + QByteArray::number(size)
        + ' ' + QByteArray::number(modified) + '\n';
}

std::optional<Fingerprint> Fingerprint::decoded(const QByteArray &text)
{
    const QList<QByteArray> fields = text.trimmed().split(' ');
    if (fields.size() != 5 || fields[0] != "file")
        return std::nullopt;
    bool ok[4] = {};
    const Fingerprint fingerprint{fields[1].toULongLong(&ok[0]), fields[2].toULongLong(&ok[1]),
                                  fields[3].toLongLong(&ok[2]), fields[4].toLongLong(&ok[3])};
    if (!ok[0] || !ok[1] || !ok[2] || !ok[3])
        return std::nullopt;
    return fingerprint;
}

// The same path may have been trashed several times, so the Fingerprint decides between the items.
// One whose file is gone has none and never matches. All the folders share one deadline, so an
// empty result can also mean that time ran out.
std::optional<Item> find(const QList<Folder> &trashes, const QString &originalPath, const Fingerprint &fingerprint,
                         std::chrono::steady_clock::time_point deadline)
{
    const QString wanted = QDir::cleanPath(originalPath);
    for (const Folder &trash : trashes) {
        for (const Item &item : items(trash, deadline).items) {
            if (item.originalPath == wanted && Fingerprint::of(item.file) == fingerprint)
                return item;
        }
    }
    return std::nullopt;
}

PutBack putBack(const Item &item, FileCalls &files)
{
    // Checked before any folder is made. A dangling link also counts as taken, since statOf() does
    // not follow it. A name taken after this check is reported by the exclusive rename below.
    if (statOf(item.originalPath))
        return PutBack::nameTaken;
    if (files.makeFolders(QFileInfo(item.originalPath).path(), 0777) != 0)
        return PutBack::failed;
    const ExclusiveRename::Outcome moved = ExclusiveRename(files).move(item.file, item.originalPath);
    switch (moved.status) {
    case ExclusiveRename::Status::moved:
        // The file first, then its info: a crash between leaves an info file
        // without its item, which the Trash ignores, never an item without one.
        files.unlink(QFile::encodeName(item.info));
        return PutBack::done;
    case ExclusiveRename::Status::nameTaken:
        return PutBack::nameTaken;
    case ExclusiveRename::Status::failed:
        return PutBack::failed;
    }
    return PutBack::failed;
}

} // namespace glimpsehold::TrashedFiles
