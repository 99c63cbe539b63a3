#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace glimpsehold::TrashLocations {

/// The user's own Trash folder: $XDG_DATA_HOME/Trash when that variable holds
/// an absolute path, else ~/.local/share/Trash.
[[nodiscard]] QString homeTrash(const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());

/// Whether `path` lies inside a Trash folder: the home Trash, or the Trash a
/// mounted volume keeps for a user (".Trash-UID", or "UID" inside ".Trash").
/// A file found there was thrown away, so it counts as deleted. Judged on the
/// path alone: nothing is read from the disk.
[[nodiscard]] bool isInTrash(const QString &path, const QString &homeTrash, uint uid);
/// The same for this user and environment.
[[nodiscard]] bool isInTrash(const QString &path);

} // namespace glimpsehold::TrashLocations
