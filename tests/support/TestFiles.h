#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>

namespace glimpsehold::test {

/// The whole file, or nothing when it cannot be read.
inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// Replaces the file's contents; false when that fails.
inline bool writeFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(contents) == contents.size();
}

/// Dates the last change of the folder's entries an hour back, as a
/// library's folder mostly is; false when that fails.
inline bool dateBackAnHour(const QString &folder)
{
    const timespec anHourAgo{std::time(nullptr) - 3600, 0};
    const timespec times[2] = {anHourAgo, anHourAgo};
    return ::utimensat(AT_FDCWD, QFile::encodeName(folder).constData(), times, 0) == 0;
}

} // namespace glimpsehold::test
