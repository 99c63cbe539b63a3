#include "platform/files/ExclusiveRename.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace glimpsehold {

namespace {

using Outcome = ExclusiveRename::Outcome;
using Status = ExclusiveRename::Status;

Outcome outcome(int result)
{
    if (result == 0)
        return {Status::moved, 0};
    if (result == -EEXIST)
        return {Status::nameTaken, 0};
    return {Status::failed, -result};
}

// What a file system without exclusive rename answers (network and FUSE mounts).
bool renameUnsupported(int result)
{
    return result == -EINVAL || result == -EOPNOTSUPP || result == -ENOSYS;
}

// What link answers on a file system without hard links (FAT, many SMB shares).
bool linkUnsupported(int result)
{
    return result == -EPERM || result == -EOPNOTSUPP || result == -ENOSYS;
}

// The whole file, or a negative errno.
int readAll(const QByteArray &path, QByteArray &data)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -errno;
    char buffer[64 * 1024];
    int error = 0;
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            error = -errno;
        if (count <= 0)
            break;
        data.append(buffer, count);
    }
    ::close(fd);
    return error;
}

} // namespace

ExclusiveRename::Outcome ExclusiveRename::move(const QString &from, const QString &to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (m_method == Method::rename) {
        const int result = m_calls.renameNoReplace(source, target);
        if (!renameUnsupported(result))
            return outcome(result);
        m_method = Method::link;
    }
    if (m_method == Method::link) {
        const int result = m_calls.link(source, target);
        if (result == 0) {
            m_calls.unlink(source); // the file is complete under its new name either way
            return outcome(0);
        }
        if (!linkUnsupported(result))
            return outcome(result);
        m_method = Method::copy;
    }
    return copy(source, target);
}

ExclusiveRename::Outcome ExclusiveRename::copy(const QByteArray &from, const QByteArray &to)
{
    QByteArray data;
    if (const int error = readAll(from, data); error != 0)
        return {Status::failed, -error};
    const int result = m_calls.writeNewFile(to, data);
    if (result == 0)
        m_calls.unlink(from);
    return outcome(result);
}

} // namespace glimpsehold
