/*
 * Judges from path text and a mount table snapshot which file system holds a path, whether its
 * volume is there, and which file systems are worth searching for moved files. Paths and mount
 * points are standardized before they are compared, because isInside() works on plain text.
 * nearestMounted() finds the mount that holds a path, and isConnected() sets that against where a
 * volume or a configured share ought to be mounted.
 */
#include "platform/files/VolumeRule.h"

#include "models/PathNames.h"

#include <QRegularExpression>

#include <algorithm>
#include <optional>

namespace glimpsehold::VolumeRule {

namespace {

bool isInside(const QString &path, const QString &folder)
{
    // The general test below would refuse "/home" here, as its second character is no slash.
    if (folder == u"/"_qs)
        return path.startsWith(u'/');
    return path.startsWith(folder) && (path.size() == folder.size() || path.at(folder.size()) == u'/');
}

bool isStrictlyInside(const QString &path, const QString &folder)
{
    return path != folder && isInside(path, folder);
}

// The file system mounted nearest above `path` (or at it), with its mount point standardized.
std::optional<MountTable::Mount> nearestMounted(const QString &path, const QList<MountTable::Mount> &mounted)
{
    std::optional<MountTable::Mount> nearest;
    for (const MountTable::Mount &mount : mounted) {
        const QString mountPath = PathNames::standardized(mount.mountPath);
        // The last of equal mount points is the one on top.
        if (isInside(path, mountPath) && (!nearest || mountPath.size() >= nearest->mountPath.size()))
            nearest = MountTable::Mount{mountPath, mount.fileSystemType};
    }
    return nearest;
}

// The mount point nearest above `path` (or at it), if any is mounted there.
std::optional<QString> nearestMount(const QString &path, const QList<MountTable::Mount> &mounted)
{
    if (const std::optional<MountTable::Mount> mount = nearestMounted(path, mounted))
        return mount->mountPath;
    return std::nullopt;
}

// The folder below which volumes are mounted one per subfolder, for a path inside one.
std::optional<QString> volumesFolder(const QString &path)
{
    // A root itself is not inside a volume: "/mnt" gives nothing here, "/mnt/disk" gives "/mnt".
    for (const QString &root : {u"/media"_qs, u"/run/media"_qs, u"/mnt"_qs}) {
        if (isStrictlyInside(path, root))
            return root;
    }
    // The lookahead asks for something below the folder but leaves it out of the match:
    // "/run/user/1000/gvfs/a/b" gives "/run/user/1000/gvfs".
    static const QRegularExpression gvfs(u"^/run/user/[0-9]+/gvfs(?=/.)"_qs);
    if (const QRegularExpressionMatch match = gvfs.match(path); match.hasMatch())
        return match.captured();
    return std::nullopt;
}

} // namespace

bool isNetworkFileSystem(const QString &fileSystemType)
{
    // Compared whole and case-sensitively: a FUSE file system counts only under the names listed.
    static const QStringList types = {u"nfs"_qs,       u"nfs4"_qs,    u"cifs"_qs,      u"smb3"_qs,
                                      u"smbfs"_qs,     u"ncpfs"_qs,   u"afs"_qs,       u"9p"_qs,
                                      u"ceph"_qs,      u"glusterfs"_qs, u"davfs"_qs,   u"sshfs"_qs,
                                      u"fuse.sshfs"_qs, u"fuse.rclone"_qs, u"fuse.glusterfs"_qs};
    return types.contains(fileSystemType);
}

std::optional<MountTable::Mount> mountHolding(const QString &path, const MountTable::Snapshot &mounts)
{
    return nearestMounted(PathNames::standardized(path), mounts.mounted);
}

bool isSearchable(const QString &fileSystemType)
{
    static const QStringList kernelOwn = {
        u"proc"_qs,     u"sysfs"_qs,    u"devtmpfs"_qs, u"devpts"_qs,      u"cgroup"_qs,   u"cgroup2"_qs,
        u"securityfs"_qs, u"debugfs"_qs, u"tracefs"_qs, u"configfs"_qs,   u"fusectl"_qs,  u"pstore"_qs,
        u"bpf"_qs,      u"mqueue"_qs,   u"hugetlbfs"_qs, u"autofs"_qs,     u"binfmt_misc"_qs, u"efivarfs"_qs,
        u"rpc_pipefs"_qs, u"nsfs"_qs,   u"selinuxfs"_qs, u"gvfs"_qs};
    // An empty type tells nothing about the file system, so it is refused.
    if (fileSystemType.isEmpty() || isNetworkFileSystem(fileSystemType) || kernelOwn.contains(fileSystemType))
        return false;
    // "fuseblk" is a local disk (NTFS, exFAT) behind FUSE; "fuse.<name>" may be anything.
    return fileSystemType != u"fuse"_qs && !fileSystemType.startsWith(u"fuse."_qs);
}

bool mayHoldMovedFiles(const MountTable::Mount &mount)
{
    static const QStringList images = {u"squashfs"_qs, u"iso9660"_qs, u"erofs"_qs, u"cramfs"_qs};
    if (!isSearchable(mount.fileSystemType) || images.contains(mount.fileSystemType))
        return false;
    const QString path = PathNames::standardized(mount.mountPath);
    if (path == u"/"_qs)
        return false;
    // Comes before the list below, whose "/dev" and "/run" would refuse both.
    if (isInside(path, u"/dev/shm"_qs) || isInside(path, u"/run/media"_qs))
        return true;
    static const QStringList system = {u"/boot"_qs, u"/efi"_qs, u"/usr"_qs, u"/var"_qs, u"/etc"_qs, u"/opt"_qs,
                                       u"/snap"_qs, u"/proc"_qs, u"/sys"_qs, u"/dev"_qs, u"/run"_qs};
    // "/usr" and "/usr/local" are refused, "/home" and "/data" pass.
    return std::none_of(system.cbegin(), system.cend(), [&](const QString &folder) { return isInside(path, folder); });
}

bool isConnected(const QString &path, const MountTable::Snapshot &mounts)
{
    const QString standardized = PathNames::standardized(path);
    const std::optional<QString> nearest = nearestMount(standardized, mounts.mounted);

    // With only "/" mounted, "/media/u/disk/a.png" has "/" as its nearest mount, which is not
    // below "/media": the drive is away. A mount at "/media" itself does not count either.
    if (const std::optional<QString> root = volumesFolder(standardized))
        return nearest && isStrictlyInside(*nearest, *root);

    // The innermost network share configured to hold the path.
    std::optional<QString> share;
    for (const MountTable::Mount &configured : mounts.configured) {
        const QString mountPath = PathNames::standardized(configured.mountPath);
        // A share configured at "/" is passed over: it would hold every absolute path.
        if (isNetworkFileSystem(configured.fileSystemType) && mountPath != u"/"_qs
            && isInside(standardized, mountPath) && (!share || mountPath.size() > share->size()))
            share = mountPath;
    }
    // Without a share the path counts as connected. With one at "/srv/nas", a nearest mount of
    // "/srv/nas" or "/srv/nas/sub" will do, while "/" or "/srv" means the share is not mounted.
    return !share || (nearest && isInside(*nearest, *share));
}

} // namespace glimpsehold::VolumeRule
