#include "platform/files/FileLock.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace glimpsehold {

namespace {

int openLockFile(const QByteArray &path)
{
    int fd;
    do {
        fd = ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    } while (fd < 0 && errno == EINTR);
    return fd < 0 ? -errno : fd;
}

} // namespace

FileLock::~FileLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

FileLock::Outcome FileLock::acquire(const QString &path, int *error)
{
    if (m_fd >= 0)
        return Outcome::held;
    const QByteArray encoded = QFile::encodeName(path);
    int fd = openLockFile(encoded);
    // A link, a pipe or a file we may not open stands in its place: put a
    // plain file there instead (a folder stays, and the lock is unavailable).
    if (fd < 0 && fd != -EISDIR && ::unlink(encoded.constData()) == 0)
        fd = openLockFile(encoded);
    if (fd < 0) {
        if (error)
            *error = -fd;
        return Outcome::unavailable;
    }
    int locked;
    do {
        locked = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        const int reason = errno;
        ::close(fd);
        if (reason == EWOULDBLOCK)
            return Outcome::heldElsewhere;
        if (error)
            *error = reason;
        return Outcome::unavailable;
    }
    m_fd = fd;
    return Outcome::held;
}

} // namespace glimpsehold
