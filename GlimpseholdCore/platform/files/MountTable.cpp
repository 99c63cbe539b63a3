/*
 * Turns GIO's two mount lists into one Snapshot: what is mounted now and what is configured. Each
 * list is copied into Qt strings and then freed with its entries, so the snapshot holds on to
 * nothing of GIO's. A gvfs FUSE mount is listed itself, followed by one mount for each folder
 * inside it.
 */
#include "platform/files/MountTable.h"

#include <QDir>

// GLib names struct members "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gunixmounts.h>
#pragma pop_macro("signals")

namespace glimpsehold {

namespace {

constexpr const char *gvfsFuseType = "fuse.gvfsd-fuse";

class GioMountTable final : public MountTable {
public:
    Snapshot current() override
    {
        Snapshot snapshot;
        GList *entries = g_unix_mounts_get(nullptr);
        for (GList *item = entries; item; item = item->next) {
            auto *entry = static_cast<GUnixMountEntry *>(item->data);
            const Mount mount{QString::fromLocal8Bit(g_unix_mount_get_mount_path(entry)),
                              QString::fromUtf8(g_unix_mount_get_fs_type(entry))};
            snapshot.mounted << mount;
            if (mount.fileSystemType == QLatin1String(gvfsFuseType))
                snapshot.mounted << gvfsShares(mount.mountPath);
        }
        // The path and type strings belong to the entries, so this must come after the copies. An
        // empty list is a null pointer, which both the loop and this call accept.
        g_list_free_full(entries, reinterpret_cast<GDestroyNotify>(g_unix_mount_free));

        GList *points = g_unix_mount_points_get(nullptr);
        for (GList *item = points; item; item = item->next) {
            auto *point = static_cast<GUnixMountPoint *>(item->data);
            snapshot.configured << Mount{QString::fromLocal8Bit(g_unix_mount_point_get_mount_path(point)),
                                         QString::fromUtf8(g_unix_mount_point_get_fs_type(point))};
        }
        g_list_free_full(points, reinterpret_cast<GDestroyNotify>(g_unix_mount_point_free));
        return snapshot;
    }

private:
    // The shares connected now, one folder each inside gvfs's FUSE folder.
    static QList<Mount> gvfsShares(const QString &fuseFolder)
    {
        QList<Mount> shares;
        const QDir folder(fuseFolder);
        // Hidden lets in folders whose names start with a dot. A folder "a" in /run/user/1000/gvfs
        // becomes the mount /run/user/1000/gvfs/a; a folder that cannot be read gives none.
        const QStringList names = folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
        for (const QString &name : names)
            shares << Mount{folder.filePath(name), u"gvfs"_qs};
        return shares;
    }
};

} // namespace

std::shared_ptr<MountTable> MountTable::system()
{
    return std::make_shared<GioMountTable>();
}

} // namespace glimpsehold
