#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace glimpsehold {

/// Where the folder chooser opens: the record's destination, else the last
/// folder saved into, else the desktop's pictures folder, else the home
/// folder: never the process's working folder. A folder that no longer
/// exists (`isFolder` says) is passed over.
namespace FolderChooserStart {

struct Candidates {
    std::optional<QString> destination;
    std::optional<QString> lastUsed;
    QString pictures;
    QString home;
};

[[nodiscard]] QString folder(const Candidates &candidates, const std::function<bool(const QString &)> &isFolder);

} // namespace FolderChooserStart
} // namespace glimpsehold
