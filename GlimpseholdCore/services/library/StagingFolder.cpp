#include "services/library/StagingFolder.h"

#include "persistence/LibraryCoding.h"
#include "platform/files/FolderListing.h"
#include "platform/files/RegularFile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>

namespace glimpsehold {

namespace {

const QString markName = u".saved-file-trashed"_qs;

// What is at `path`, never following a link.
std::optional<mode_t> typeAt(const QString &path)
{
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return status.st_mode & S_IFMT;
}

bool isPlainFolder(const QString &path)
{
    return typeAt(path) == S_IFDIR;
}

// The names in a plain folder, opened without following a link, in name order.
QList<QByteArray> namesIn(const QString &folder)
{
    QList<QByteArray> names;
    const QByteArray path = QFile::encodeName(folder);
    for (FolderListing::Entry &entry : FolderListing::entries(path, FolderListing::AtPath::refuseLink))
        names << std::move(entry.name);
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

QString StagingFolder::folderOf(const QUuid &id) const
{
    return m_path + u'/' + QString::fromLatin1(LibraryCoding::uuidText(id));
}

int StagingFolder::makeFolder(const QUuid &id)
{
    for (const QString &folder : {m_path, folderOf(id)}) {
        const int error = m_files->mkdir(QFile::encodeName(folder), FileCalls::privateFolder);
        if (error == -EEXIST && !isPlainFolder(folder))
            return ENOTDIR; // a link or a file stands there: never used
        if (error != 0 && error != -EEXIST)
            return -error;
    }
    return 0;
}

int StagingFolder::stage(const QUuid &id, const QString &original, const QString &name, QString &staged)
{
    if (const int error = makeFolder(id); error != 0) {
        removeIfEmpty(folderOf(id));
        return error;
    }
    staged = folderOf(id) + u'/' + name;
    // Never over a file: a copy left there by an earlier run stays too.
    const ExclusiveRename::Outcome moved = ExclusiveRename(*m_files).move(original, staged);
    switch (moved.status) {
    case ExclusiveRename::Status::moved:
        return 0;
    case ExclusiveRename::Status::nameTaken:
        removeIfEmpty(folderOf(id));
        return EEXIST;
    case ExclusiveRename::Status::failed:
        removeIfEmpty(folderOf(id));
        return moved.error;
    }
    return EIO;
}

void StagingFolder::unstage(const QString &staged, const QString &original)
{
    if (!typeAt(original))
        (void)ExclusiveRename(*m_files).move(staged, original);
    removeIfEmpty(QFileInfo(staged).path());
}

int StagingFolder::mark(const QUuid &id, const QByteArray &note)
{
    if (const int error = makeFolder(id); error != 0)
        return error;
    const int fd = m_files->openExclusive(QFile::encodeName(folderOf(id) + u'/' + markName), FileCalls::privateFile);
    if (fd == -EEXIST)
        return 0;
    if (fd < 0)
        return -fd;
    // The note only helps an undo find the file in the Trash: without it the file is written again.
    if (!note.isEmpty())
        (void)m_files->writeAll(fd, note);
    // The mark must outlive a crash as the trashing it announces does.
    const int synced = m_files->fsync(fd);
    m_files->close(fd);
    return synced < 0 ? -synced : 0;
}

std::optional<QByteArray> StagingFolder::markNote(const QUuid &id) const
{
    const QString mark = folderOf(id) + u'/' + markName;
    if (typeAt(mark) != S_IFREG)
        return std::nullopt;
    QFile file;
    if (RegularFile::open(file, mark) != 0)
        return std::nullopt;
    return file.read(4096);
}

void StagingFolder::unmark(const QString &folder)
{
    const QString mark = folder + u'/' + markName;
    if (typeAt(mark) == S_IFREG)
        m_files->unlink(QFile::encodeName(mark));
    removeIfEmpty(folder);
}

void StagingFolder::removeIfEmpty(const QString &folder)
{
    // A plain remove-empty-directory: a folder with anything left in it stays.
    if (isPlainFolder(folder))
        m_files->rmdir(QFile::encodeName(folder));
    removeIfEmpty();
}

void StagingFolder::removeIfEmpty()
{
    if (isPlainFolder(m_path))
        m_files->rmdir(QFile::encodeName(m_path));
}

QList<StagingFolder::Leftover> StagingFolder::leftovers() const
{
    QList<Leftover> found;
    if (!isPlainFolder(m_path))
        return found;
    for (const QByteArray &entry : namesIn(m_path)) {
        const std::optional<QUuid> id = LibraryCoding::parseUuid(entry.toStdString());
        const QString folder = m_path + u'/' + QFile::decodeName(entry);
        if (!id || !isPlainFolder(folder))
            continue; // not ours, or not a folder: never followed
        Leftover leftover{*id, folder, std::nullopt, false};
        for (const QByteArray &name : namesIn(folder)) {
            const QString path = folder + u'/' + QFile::decodeName(name);
            if (QFile::decodeName(name) == markName)
                leftover.marked = typeAt(path) == S_IFREG;
            else if (!name.startsWith('.') && !leftover.copy && typeAt(path) == S_IFREG)
                leftover.copy = path; // a folder holds one copy
        }
        found << leftover;
    }
    return found;
}

} // namespace glimpsehold
