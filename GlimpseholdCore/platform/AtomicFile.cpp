#include "platform/AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

namespace glimpsehold::AtomicFile {

namespace {

// "." + name + "-" + UUID + ".tmp": hidden, and never a name we would read.
QString temporaryName(const QString &fileName)
{
    return u'.' + fileName + u'-' + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + u".tmp"_qs;
}

} // namespace

int replace(const QString &path, const QByteArray &data, mode_t mode, FileCalls &files)
{
    const QFileInfo target(path);
    const QByteArray folder = QFile::encodeName(target.path());
    const QByteArray temporary = QFile::encodeName(target.path() + u'/' + temporaryName(target.fileName()));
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
    static const QRegularExpression uuidTail(
        u"^-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.tmp$"_qs);
    const QString prefix = u'.' + fileName;
    return name.startsWith(prefix) && uuidTail.match(QStringView(name).mid(prefix.size())).hasMatch();
}

} // namespace glimpsehold::AtomicFile
