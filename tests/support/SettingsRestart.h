#pragma once

#include <QFile>
#include <QString>

namespace glimpsehold::test {

/// A copy of a settings file under a new name, to open as a restarted process
/// would. QSettings keeps a file's values cached for the life of the process,
/// so opening the same path again would not read the disk.
inline QString restartedCopy(const QString &settingsFile)
{
    const QString copy = settingsFile + u".restarted.json"_qs;
    QFile::remove(copy);
    return QFile::copy(settingsFile, copy) ? copy : QString();
}

} // namespace glimpsehold::test
