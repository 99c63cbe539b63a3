#include "platform/files/AtomicFile.h"

#include "platform/files/TemporaryNames.h"

#include <QFile>
#include <QFileInfo>

namespace glimpsehold::AtomicFile {

namespace {

// ".library.json-<UUID>.tmp" for "library.json".
QString replacementPrefix(const QString &fileName)
{
    return fileName + u'-';
}

} // namespace

int replace(const QString &path, const QByteArray &data, mode_t mode, FileCalls &files)
{
    const QFileInfo target(path);
    const QByteArray folder = QFile::encodeName(target.path());
    const QByteArray temporary = QFile::encodeName(target.path() + u'/' + TemporaryNames::make(replacementPrefix(target.fileName())));
    const int fd = files.openExclusive(temporary, mode);
    if (fd < 0)
        return fd;
    // Each step is checked: a write into the page cache can succeed and the
    // data still fail to reach the disk, which only the sync reports.
    int error = files.writeAll(fd, data);
    if (error == 0)
        error = files.fdatasync(fd);
    const int closed = files.close(fd);
    if (error == 0)
        error = closed;
    if (error == 0)
        error = files.rename(temporary, QFile::encodeName(path));
    if (error != 0) {
        files.unlink(temporary);
        return error;
    }
    // The new name itself reaches the disk.
    files.syncFolder(folder);
    return 0;
}

bool isTemporaryName(const QString &name, const QString &fileName)
{
    return TemporaryNames::matches(name, replacementPrefix(fileName));
}

} // namespace glimpsehold::AtomicFile
