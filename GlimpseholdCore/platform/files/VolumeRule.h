#pragma once

#include "platform/files/MountTable.h"

#include <QString>

#include <optional>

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

/// The mounted file system that holds `path`: the one mounted nearest above
/// it (or at it). None when the table lists no mount that holds it.
[[nodiscard]] std::optional<MountTable::Mount> mountHolding(const QString &path, const MountTable::Snapshot &mounts);

/// Whether a file system of this type may be searched for a moved file: a
/// local disk or memory. Not a network share (a search would wait on the
/// network), not a FUSE file system (often one in disguise), not the kernel's
/// own (/proc, /sys and the like, which hold no one's files).
[[nodiscard]] bool isSearchable(const QString &fileSystemType);

/// Whether a user who moves files off one disk may have put them on this
/// mounted file system: a removable drive, a second disk or memory (a
/// tmpfs), searchable and writable by nature (not a squashfs, ISO 9660 or
/// EROFS image). Not the system's own disk ("/": its users' part is the home
/// folder) nor a system folder's own mount (/boot, /efi, /usr, /var, /etc,
/// /opt, /snap, /proc, /sys, /dev and /run, except /dev/shm and /run/media).
[[nodiscard]] bool mayHoldMovedFiles(const MountTable::Mount &mount);

} // namespace glimpsehold::VolumeRule
