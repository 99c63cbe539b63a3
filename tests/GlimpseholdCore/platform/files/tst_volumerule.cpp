/*
 * Checks what can be told from a table of mounts: whether the volume of a path is there, which
 * mount holds a path, and which file systems to search for a moved file. The path rows are judged
 * against the fixed table from desktop(), so rows and table have to be changed together. Setting
 * what is mounted beside what is configured is how an absent network share shows. One test reads
 * the real table of the running system instead.
 */
#include "platform/files/VolumeRule.h"

#include "TestMain.h"

#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace glimpsehold;

namespace {

using Mount = MountTable::Mount;

// A desktop with one USB drive plugged in, a share in gvfs, and an NFS share
// in /etc/fstab that is not mounted now.
MountTable::Snapshot desktop()
{
    MountTable::Snapshot snapshot;
    // Mounts nest: a path in the smb share lies under /, /run, /run/user/1000, the gvfs folder and
    // the share itself, and the deepest of the five has to be the one found.
    snapshot.mounted = {
        {u"/"_qs, u"ext4"_qs},
        {u"/run"_qs, u"tmpfs"_qs},
        {u"/run/user/1000"_qs, u"tmpfs"_qs},
        {u"/run/user/1000/gvfs"_qs, u"fuse.gvfsd-fuse"_qs},
        {u"/run/user/1000/gvfs/smb-share:server=nas,share=photos"_qs, u"gvfs"_qs},
        {u"/media/ann/USB"_qs, u"vfat"_qs},
        {u"/mnt/backup/"_qs, u"ext4"_qs}, // as written, with a trailing slash
        {u"/home/ann/work"_qs, u"nfs4"_qs},
    };
    // /srv/archive is configured but not mounted, which makes it the absent share. /data is not
    // mounted either, yet counts as connected, being a local disk outside the folders for
    // removable volumes. /home/ann/work is in both lists.
    snapshot.configured = {
        {u"/"_qs, u"ext4"_qs},
        {u"/srv/archive"_qs, u"nfs"_qs},
        {u"/home/ann/work"_qs, u"nfs4"_qs},
        {u"/data"_qs, u"ext4"_qs},
    };
    return snapshot;
}

} // namespace

class tst_VolumeRule : public QObject {
    Q_OBJECT
private slots:
    void connected_data();
    void connected();
    void emptyTableKeepsRemovableVolumesDisconnected();
    void systemTableListsTheDiskOfThisFolder();
    void fileSystemToSearchForAMovedFile_data();
    void fileSystemToSearchForAMovedFile();
    void kindsOfFileSystemSearched();
    void fileSystemsMovedFilesMayBeOn_data();
    void fileSystemsMovedFilesMayBeOn();
};

void tst_VolumeRule::connected_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("connected");
    // the system's own disks
    QTest::newRow("home") << u"/home/ann/Pictures/Shots"_qs << true;
    QTest::newRow("local disk in fstab") << u"/data/Shots"_qs << true;
    // /media belongs to the system disk; only a path below it can be on a drive that is absent.
    QTest::newRow("the volumes folder itself") << u"/media"_qs << true;
    // removable and hand-mounted volumes
    QTest::newRow("plugged drive") << u"/media/ann/USB/Shots"_qs << true;
    QTest::newRow("mount point itself") << u"/media/ann/USB"_qs << true;
    // No mount lies at or above this path but the system disk's, and under /media that is the sign
    // of an absent drive.
    QTest::newRow("unplugged drive") << u"/media/ann/Backup/Shots"_qs << false;
    QTest::newRow("unplugged, under /run/media") << u"/run/media/ann/USB/Shots"_qs << false;
    QTest::newRow("mounted under /mnt") << u"/mnt/backup/Shots"_qs << true;
    // The folder X may well exist on the system disk. Nothing is mounted there, so it must not
    // pass for the volume.
    QTest::newRow("empty mount point under /mnt") << u"/mnt/X/Shots"_qs << false;
    // Resolved before it is judged: /mnt/X/../../home/ann is /home/ann.
    QTest::newRow("dot-dots leave the volume") << u"/mnt/X/../../home/ann"_qs << true;
    QTest::newRow("dot-dots into an unplugged volume") << u"/home/../media/ann/Backup"_qs << false;
    // Starts with the letters of /mnt but is not below it, so names have to be compared whole, up
    // to a slash.
    QTest::newRow("name sharing a prefix") << u"/mntdata/Shots"_qs << true;
    // gvfs shares
    QTest::newRow("connected share") << u"/run/user/1000/gvfs/smb-share:server=nas,share=photos/Shots"_qs << true;
    // The gvfs folder is mounted, but nothing is for sftp:host=box, and the folder alone does not
    // make a share connected.
    QTest::newRow("disconnected share") << u"/run/user/1000/gvfs/sftp:host=box/Shots"_qs << false;
    // The table has no gvfs mount at all for user 1001.
    QTest::newRow("share of a user without gvfs") << u"/run/user/1001/gvfs/sftp:host=box/Shots"_qs << false;
    // network shares in fstab
    QTest::newRow("mounted network share") << u"/home/ann/work/Shots"_qs << true;
    QTest::newRow("unmounted network share") << u"/srv/archive/Shots"_qs << false;
    // Shares the letters of /srv/archive and is still a plain folder on the system disk.
    QTest::newRow("beside the network share") << u"/srv/archived"_qs << true;
}

void tst_VolumeRule::connected()
{
    QFETCH(QString, path);
    QFETCH(bool, connected);
    QCOMPARE(VolumeRule::isConnected(path, desktop()), connected);
}

// With no mounts known, a path below /media counts as absent because of where it lies, while a
// home path needs no mount of its own to count as present.
void tst_VolumeRule::emptyTableKeepsRemovableVolumesDisconnected()
{
    // An unreadable table must not make an absent drive look present.
    QVERIFY(!VolumeRule::isConnected(u"/media/ann/USB/Shots"_qs, {}));
    QVERIFY(VolumeRule::isConnected(u"/home/ann/Shots"_qs, {}));
}

void tst_VolumeRule::systemTableListsTheDiskOfThisFolder()
{
    const QTemporaryDir dir;
    const MountTable::Snapshot snapshot = MountTable::system()->current();
    // Qt names the root of the file system that holds the temporary folder, and the table must
    // list a mount with just that path.
    const QString root = QStorageInfo(dir.path()).rootPath();
    const bool listed = std::any_of(snapshot.mounted.cbegin(), snapshot.mounted.cend(),
                                    [&](const Mount &mount) { return mount.mountPath == root; });
    QVERIFY2(listed, qPrintable(root));
}

void tst_VolumeRule::fileSystemToSearchForAMovedFile_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("top"); // where it is mounted
    QTest::addColumn<bool>("searchable");
    QTest::newRow("home on the system disk") << u"/home/ann/Shots"_qs << u"/"_qs << true;
    QTest::newRow("plugged drive") << u"/media/ann/USB/Shots"_qs << u"/media/ann/USB"_qs << true;
    // The table has /mnt/backup/ with a slash at its end; the mount comes back without it.
    QTest::newRow("mount point with a trailing slash") << u"/mnt/backup/Shots"_qs << u"/mnt/backup"_qs << true;
    // isSearchable looks only at the type, so tmpfs passes here; mayHoldMovedFiles refuses this
    // same folder further down.
    QTest::newRow("memory") << u"/run/user/1000/Shots"_qs << u"/run/user/1000"_qs << true;
    QTest::newRow("network share") << u"/home/ann/work/Shots"_qs << u"/home/ann/work"_qs << false;
    QTest::newRow("gvfs share") << u"/run/user/1000/gvfs/smb-share:server=nas,share=photos/Shots"_qs
                                << u"/run/user/1000/gvfs/smb-share:server=nas,share=photos"_qs << false;
}

void tst_VolumeRule::fileSystemToSearchForAMovedFile()
{
    QFETCH(QString, path);
    QFETCH(QString, top);
    QFETCH(bool, searchable);
    const std::optional<Mount> mount = VolumeRule::mountHolding(path, desktop());
    // A failed QVERIFY leaves the test, so the mount is not read when there is none.
    QVERIFY(mount);
    QCOMPARE(mount->mountPath, top);
    QCOMPARE(VolumeRule::isSearchable(mount->fileSystemType), searchable);
}

void tst_VolumeRule::kindsOfFileSystemSearched()
{
    // The kernel's own, and FUSE, which may be a network share in disguise.
    for (const QString &type : {u"proc"_qs, u"sysfs"_qs, u"fuse.sshfs"_qs, u"fuse.mystery"_qs, u"nfs"_qs, QString()})
        QVERIFY2(!VolumeRule::isSearchable(type), qPrintable(type));
    // fuseblk is FUSE on a block device, thus a local disk, and so the exception to the FUSE types
    // refused above.
    for (const QString &type : {u"ext4"_qs, u"btrfs"_qs, u"vfat"_qs, u"fuseblk"_qs, u"tmpfs"_qs})
        QVERIFY2(VolumeRule::isSearchable(type), qPrintable(type));
    // No mounts give no holder; the root is not made up.
    QCOMPARE(VolumeRule::mountHolding(u"/home/ann"_qs, {}), std::nullopt);
}

// Place and type both count. vfat is taken at /media/ann/USB but not at /boot/efi, tmpfs at
// /dev/shm but not at /run/user/1000, and ext4 at /data but not at the root.
void tst_VolumeRule::fileSystemsMovedFilesMayBeOn_data()
{
    QTest::addColumn<QString>("mountPath");
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("mayHold");
    QTest::newRow("USB stick") << u"/media/ann/USB"_qs << u"vfat"_qs << true;
    QTest::newRow("drive under /run/media") << u"/run/media/ann/Disk"_qs << u"exfat"_qs << true;
    QTest::newRow("second disk") << u"/data"_qs << u"ext4"_qs << true;
    QTest::newRow("NTFS disk through FUSE") << u"/mnt/win"_qs << u"fuseblk"_qs << true;
    QTest::newRow("shared memory") << u"/dev/shm"_qs << u"tmpfs"_qs << true;
    QTest::newRow("home on a disk of its own") << u"/home"_qs << u"btrfs"_qs << true;
    QTest::newRow("the system disk") << u"/"_qs << u"ext4"_qs << false;
    QTest::newRow("boot partition") << u"/boot/efi"_qs << u"vfat"_qs << false;
    QTest::newRow("runtime folder") << u"/run/user/1000"_qs << u"tmpfs"_qs << false;
    // squashfs and iso9660 are mounted read-only, so no file can have been moved there.
    QTest::newRow("snap image") << u"/snap/core/123"_qs << u"squashfs"_qs << false;
    QTest::newRow("CD") << u"/media/ann/CD"_qs << u"iso9660"_qs << false;
    QTest::newRow("network share") << u"/mnt/nas"_qs << u"nfs4"_qs << false;
    QTest::newRow("kernel's own") << u"/sys/fs/cgroup"_qs << u"cgroup2"_qs << false;
}

void tst_VolumeRule::fileSystemsMovedFilesMayBeOn()
{
    QFETCH(QString, mountPath);
    QFETCH(QString, type);
    QFETCH(bool, mayHold);
    QCOMPARE(VolumeRule::mayHoldMovedFiles({mountPath, type}), mayHold);
}

GLIMPSEHOLD_TEST_GUILESS_MAIN(tst_VolumeRule)
#include "tst_volumerule.moc"
