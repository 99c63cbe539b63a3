#pragma once

#include <QList>
#include <QString>

#include <memory>

namespace glimpsehold {

/// The system's table of mounted file systems. The rule that tells an
/// unplugged drive from deleted files reads it only through this, so tests
/// give it a table of their own.
class MountTable {
public:
    /// One file system and the folder it appears at.
    struct Mount {
        QString mountPath;
        QString fileSystemType; // as the kernel names it: "ext4", "nfs4", "fuse.sshfs"
        friend bool operator==(const Mount &, const Mount &) = default;
    };

    /// The table at one moment.
    struct Snapshot {
        QList<Mount> mounted;    // mounted now
        QList<Mount> configured; // listed in /etc/fstab, mounted or not
        friend bool operator==(const Snapshot &, const Snapshot &) = default;
    };

    virtual ~MountTable() = default;

    /// The table as it is now, read afresh.
    [[nodiscard]] virtual Snapshot current() = 0;

    /// GIO's unix-mount table. Each share gvfs shows inside its FUSE folder
    /// counts as a mount of its own (type "gvfs"): a disconnected share
    /// vanishes from that folder while the folder stays mounted.
    [[nodiscard]] static std::shared_ptr<MountTable> system();
};

} // namespace glimpsehold
