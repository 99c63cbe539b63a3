/*
 * Hands file operations to the kernel, turns failures into negative errno values, and builds
 * larger steps on top: writing whole buffers, creating complete synced files and making chains of
 * folders. The larger steps write, sync, create and remove through the virtual calls, so an
 * override takes effect inside them too. The folder check in makeFolders and the open and close in
 * syncFolder go straight to the system.
 */
#include "platform/files/FileCalls.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace glimpsehold {

namespace {

int result(int value)
{
    // Must wrap the system call directly, since another call in between could overwrite errno.
    // Values of zero or more pass through, which lets descriptors use it too.
    return value < 0 ? -errno : value;
}

} // namespace

FileCalls &FileCalls::system()
{
    static FileCalls calls;
    return calls;
}

int FileCalls::renameNoReplace(const QByteArray &from, const QByteArray &to)
{
    return result(::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE));
}

int FileCalls::rename(const QByteArray &from, const QByteArray &to)
{
    return result(::rename(from.constData(), to.constData()));
}

int FileCalls::link(const QByteArray &from, const QByteArray &to)
{
    return result(::link(from.constData(), to.constData()));
}

int FileCalls::unlink(const QByteArray &path)
{
    return result(::unlink(path.constData()));
}

int FileCalls::mkdir(const QByteArray &path, mode_t mode)
{
    return result(::mkdir(path.constData(), mode));
}

int FileCalls::rmdir(const QByteArray &path)
{
    return result(::rmdir(path.constData()));
}

int FileCalls::openExclusive(const QByteArray &path, mode_t mode)
{
    int fd;
    do {
        // O_EXCL makes the existence check and the creation one step, so two processes cannot both
        // create the file. O_CLOEXEC keeps the descriptor out of programs started later.
        fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return result(fd);
}

int FileCalls::openToAppend(const QByteArray &path, mode_t mode)
{
    int fd;
    do {
        fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, mode);
    } while (fd < 0 && errno == EINTR);
    return result(fd);
}

ssize_t FileCalls::write(int fd, const char *data, size_t size)
{
    const ssize_t written = ::write(fd, data, size);
    // Converted here because result takes an int, which is narrower than ssize_t. An interrupted
    // write is reported, and writeAll repeats it.
    return written < 0 ? -errno : written;
}

int FileCalls::fsync(int fd)
{
    return result(::fsync(fd));
}

int FileCalls::fdatasync(int fd)
{
    return result(::fdatasync(fd));
}

int FileCalls::close(int fd)
{
    // Linux frees the descriptor even when close reports an error: never retry.
    return result(::close(fd));
}

int FileCalls::accessWrite(const QByteArray &path)
{
    return result(::access(path.constData(), W_OK));
}

int FileCalls::writeAll(int fd, const QByteArray &data)
{
    qsizetype done = 0;
    while (done < data.size()) {
        // Continues after a short write: if 6 of 10 bytes were taken, the next call starts at
        // offset 6 and asks for 4.
        const ssize_t written = write(fd, data.constData() + done, size_t(data.size() - done));
        if (written == -EINTR)
            continue;
        if (written < 0)
            return int(written);
        if (written == 0)
            return -EIO; // a write that makes no progress would loop forever
        done += written;
    }
    return 0;
}

int FileCalls::writeNewFile(const QByteArray &path, const QByteArray &data, mode_t mode)
{
    return writeNewFile(path, QList<QByteArray>{data}, mode);
}

int FileCalls::writeNewFile(const QByteArray &path, const QList<QByteArray> &pieces, mode_t mode)
{
    const int fd = openExclusive(path, mode);
    // Returns before the cleanup below, which would otherwise delete a file that was already
    // there.
    if (fd < 0)
        return fd;
    int error = 0;
    for (const QByteArray &data : pieces) {
        if (error == 0)
            error = writeAll(fd, data);
    }
    // The data reaches the disk before anyone can take the file for complete.
    if (error == 0)
        error = fsync(fd);
    const int closed = close(fd);
    // The first error is the one reported; a failing close counts only when everything before it
    // succeeded.
    if (error == 0)
        error = closed;
    // The result of the removal is dropped so that the caller still learns why the write failed.
    if (error != 0)
        unlink(path);
    return error;
}

int FileCalls::makeFolders(const QString &path, mode_t mode, QString *failed)
{
    const auto isFolder = [](const QByteArray &encoded) {
        struct stat status {};
        // stat follows links, so a link to a folder passes.
        return ::stat(encoded.constData(), &status) == 0 && S_ISDIR(status.st_mode);
    };
    if (isFolder(QFile::encodeName(path)))
        return 0;
    for (qsizetype slash = 0; slash >= 0;) {
        // Searching from slash + 1 skips the leading slash: "/a/b" tries "/a", then finds no
        // further slash, tries the whole path and ends the loop.
        slash = path.indexOf(u'/', slash + 1);
        const QString folder = slash < 0 ? path : path.left(slash);
        const QByteArray encoded = QFile::encodeName(folder);
        int error = mkdir(encoded, mode);
        // Creating first and checking afterwards tolerates a folder that another process makes
        // meanwhile. Folders already made stay when a later one fails.
        if (error == -EEXIST)
            error = isFolder(encoded) ? 0 : -ENOTDIR;
        if (error != 0) {
            if (failed)
                *failed = folder;
            return error;
        }
    }
    return 0;
}

void FileCalls::syncFolder(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    fsync(fd);
    ::close(fd);
}

QByteArray RemovedOnExit::encoded() const
{
    return QFile::encodeName(m_path);
}

} // namespace glimpsehold
