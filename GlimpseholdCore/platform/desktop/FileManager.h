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

/// Opens the folder at `folder` in the same file manager reveal() uses.
/// Where none is on the bus, or it answers with an error, the folder is
/// opened with the desktop's default handler instead. False only when no
/// file manager is on the bus and no handler took the folder either.
[[nodiscard]] bool showFolder(const QString &folder);

/// The folder shown when no file manager answers: the one that holds `path`.
[[nodiscard]] QString fallbackFolder(const QString &path);

} // namespace FileManager
} // namespace glimpsehold
