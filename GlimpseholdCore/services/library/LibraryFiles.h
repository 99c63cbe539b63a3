#pragma once

#include "persistence/LibraryDirectory.h"
#include "platform/files/FileCalls.h"
#include "platform/files/MountTable.h"
#include "platform/files/VolumeRule.h"

#include <QString>

#include <memory>

namespace glimpsehold {

/// Where the library keeps its files and what every file it writes goes
/// through: the library folder, the file calls (the library's own files and
/// the user's saved files) and the mount table that says which volumes are
/// connected. One for the library model and its parts; tests put in other
/// calls (a full disk, a crash) and another table.
struct LibraryFiles {
    LibraryDirectory directory;
    FileCalls *calls = &FileCalls::system();
    std::shared_ptr<MountTable> mounts = MountTable::system();

    /// Whether the volume that holds `path` is connected now: a file missing
    /// on an unplugged drive was not deleted, and nothing is written under an
    /// empty mount point.
    [[nodiscard]] bool volumeIsConnected(const QString &path) const
    {
        return VolumeRule::isConnected(path, mounts->current());
    }
};

} // namespace glimpsehold
