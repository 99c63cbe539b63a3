#pragma once

#include <QByteArray>
#include <QPair>
#include <QSet>

#include <chrono>
#include <functional>
#include <limits>
#include <optional>

#include <sys/types.h>

namespace glimpsehold {

/// Walks folder trees breadth first, so what lies near a root is met before
/// a bound stops the walk: never through a link below a root (a root itself
/// may be one the user made), never into a hidden folder below a root,
/// never onto a device the caller refuses, and a folder reached twice, from
/// any root, is read once. Reads whole folders: never on the GUI thread.
class FolderWalk {
public:
    struct Bounds {
        int depth = std::numeric_limits<int>::max(); // below each root
        int entries = std::numeric_limits<int>::max(); // entries read at most, over all roots
        std::optional<std::chrono::steady_clock::time_point> deadline;
        int folders = std::numeric_limits<int>::max(); // folders read at most, over all roots
    };

    /// A plain file met on the walk (never a link).
    struct File {
        int folderDescriptor; // of the open folder that holds it
        const char *name;
        const QByteArray &folder;
        ino_t inode;
    };

    explicit FolderWalk(Bounds bounds) : m_bounds(bounds) {}

    /// Walks below `root`, entering only folders whose device `acceptsDevice`
    /// takes, and tells `onFile` of each plain file. Stops once `isEnough`
    /// says so or a bound is reached.
    void below(const QByteArray &root, const std::function<bool(dev_t)> &acceptsDevice,
               const std::function<void(const File &)> &onFile, const std::function<bool()> &isEnough);

    /// Whether no bound stopped a walk before it had read every folder in reach.
    [[nodiscard]] bool isComplete() const { return m_complete; }

    [[nodiscard]] static QByteArray joined(const QByteArray &folder, const char *name);

private:
    [[nodiscard]] bool isOutOfBounds();

    Bounds m_bounds;
    QSet<QPair<quint64, quint64>> m_folders; // device and inode of each folder read
    int m_entries = 0;
    bool m_complete = true;
};

} // namespace glimpsehold
