#include "platform/files/RegularFile.h"

#include "platform/files/FileNames.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace glimpsehold::RegularFile {

int openDescriptor(const QString &path)
{
    // Non-blocking: opening a pipe must not wait for a writer; reads of a
    // regular file are unaffected. The type is checked on what was opened,
    // so nothing can be swapped in between.
    const int descriptor = ::open(FileNames::encoded(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return -errno;
    struct stat status {};
    const int error = ::fstat(descriptor, &status) != 0 ? -errno : (S_ISREG(status.st_mode) ? 0 : -EINVAL);
    if (error != 0) {
        ::close(descriptor);
        return error;
    }
    return descriptor;
}

int open(QFile &file, const QString &path)
{
    const int descriptor = openDescriptor(path);
    if (descriptor < 0)
        return descriptor;
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return -EIO;
    }
    return 0;
}

std::optional<QByteArray> contents(const QString &path)
{
    QFile file;
    if (open(file, path) != 0)
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

} // namespace glimpsehold::RegularFile
