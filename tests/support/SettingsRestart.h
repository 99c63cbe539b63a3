#pragma once

#include "platform/settings/SettingsUserDefaults.h"

#include <QFile>
#include <QString>

namespace glimpsehold::test {

/// A copy of a settings file under a new name, to open as a restarted process
/// would, once what waits to be written is written. The settings of a file
/// are shared for the life of the process, so opening the same path again
/// would not read the disk.
inline QString restartedCopy(const QString &settingsFile)
{
    SettingsUserDefaults::flushOpenFile(settingsFile);
    const QString copy = settingsFile + u".restarted.json"_qs;
    QFile::remove(copy);
    return QFile::copy(settingsFile, copy) ? copy : QString();
}

} // namespace glimpsehold::test
