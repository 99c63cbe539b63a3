#pragma once

#include "platform/MountTable.h"

#include <QString>

namespace glimpsehold::VolumeRule {

/// Whether the volume that holds `path` is connected, so a file missing there
/// was really removed rather than left on a drive that is not plugged in.
///
/// Below /media, /run/media, /mnt and gvfs's folder (/run/user/UID/gvfs),
/// volumes appear as subfolders: a path there is connected only while a file
/// system is mounted on a folder below that root that holds the path. Below
/// the mount point of a network file system listed in /etc/fstab, only while
/// that file system (or one below it) is mounted. Any other path is on the
/// system's own disks: always connected. Judged on the path as given, after
/// "." and ".." are resolved.
[[nodiscard]] bool isConnected(const QString &path, const MountTable::Snapshot &mounts);

/// Whether a file system of this type lives on another machine.
[[nodiscard]] bool isNetworkFileSystem(const QString &fileSystemType);

} // namespace glimpsehold::VolumeRule
