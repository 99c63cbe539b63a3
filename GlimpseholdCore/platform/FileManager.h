#pragma once

#include <QString>

namespace glimpsehold {

/// The desktop's file manager, reached over D-Bus
/// (org.freedesktop.FileManager1), as every freedesktop file manager offers.
namespace FileManager {

/// Shows the file or folder at `path` selected in the folder that holds it,
/// without opening it. Returns at once; where no file manager answers, the
/// folder that holds it is opened with the desktop's default handler instead.
void reveal(const QString &path);

/// The folder shown when no file manager answers: the one that holds `path`.
[[nodiscard]] QString fallbackFolder(const QString &path);

} // namespace FileManager
} // namespace glimpsehold
