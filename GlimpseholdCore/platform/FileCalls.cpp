/*
 * Wraps POSIX file calls so that failure comes back as a negative errno, and builds on them a
 * routine that creates a complete new file. That routine goes through this object's own virtual
 * calls, in the order open, write, sync, close, so an override of one of them also takes effect
 * inside it. No state is kept between calls.
 */
#include "platform/FileCalls.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace glimpsehold {

namespace {

int result(int value)
{
    // Must run before any other call can change errno. On Linux, -1 with ENOENT (2) becomes -2,
    // while descriptor 5 passes through as 5.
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

int FileCalls::link(const QByteArray &from, const QByteArray &to)
{
    return result(::link(from.constData(), to.constData()));
}

int FileCalls::unlink(const QByteArray &path)
{
    return result(::unlink(path.constData()));
}

int FileCalls::openExclusive(const QByteArray &path)
{
    int fd;
    // A signal can interrupt the open before it gives a descriptor, so EINTR asks again; any other
    // error ends the loop.
    do {
        fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    return result(fd);
}

ssize_t FileCalls::write(int fd, const char *data, size_t size)
{
    const ssize_t written = ::write(fd, data, size);
    // Converted here because result() takes an int, which would narrow a large byte count.
    return written < 0 ? -errno : written;
}

int FileCalls::fsync(int fd)
{
    return result(::fsync(fd));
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

int FileCalls::writeNewFile(const QByteArray &path, const QByteArray &data)
{
    return writeNewFile(path, QList<QByteArray>{data});
}

int FileCalls::writeNewFile(const QByteArray &path, const QList<QByteArray> &pieces)
{
    const int fd = openExclusive(path);
    if (fd < 0)
        return fd;
    int error = 0;
    for (const QByteArray &data : pieces) {
        qsizetype done = 0;
        while (error == 0 && done < data.size()) {
            // A short write resumes where it stopped: if 4 of 10 bytes go out, the next call asks
            // for 6 from offset 4.
            const ssize_t written = write(fd, data.constData() + done, size_t(data.size() - done));
            if (written == -EINTR)
                continue;
            if (written < 0)
                error = int(written);
            else if (written == 0)
                error = -EIO; // a write that makes no progress would loop forever
            else
                done += written;
        }
    }
    // The data reaches the disk before anyone can take the file for complete.
    if (error == 0)
        error = fsync(fd);
    // Closed after a failure too, or the descriptor would leak; an earlier error takes precedence
    // over one from close.
    const int closed = close(fd);
    if (error == 0)
        error = closed;
    // Reached only when this call created the file, so an existing one is never removed. The
    // result of unlink is dropped to keep the first error for the caller.
    if (error != 0)
        unlink(path);
    return error;
}

} // namespace glimpsehold
