#pragma once

#include <QString>

namespace glimpsehold {

/// The copies handed to other programs when screenshots are dragged out:
/// each carries the record's display name and lives in a folder of its own,
/// root/UUID/name.extension, so two copies never collide. The root is private
/// to the user (mode 0700): a root that is a symbolic link, not a folder, or
/// another user's is neither written into nor purged.
class DragStaging {
public:
    /// Keeps `root` standardized: absolute, without "." or ".." components.
    explicit DragStaging(const QString &root);

    /// "Glimpsehold Drag" in the session's runtime folder ($XDG_RUNTIME_DIR),
    /// else in the app's cache folder: never the shared /tmp.
    [[nodiscard]] static QString defaultRoot();

    [[nodiscard]] const QString &root() const { return m_root; }

    /// Copies the library image at `original` to a new folder under the root,
    /// named by `name` made a valid file-name stem ("Screenshot" when it is
    /// refused) and the original's extension in lower case ("png" when it has
    /// none). Returns the copy's path. Throws GlimpseholdError writeFailed;
    /// a failed copy leaves no folder behind.
    [[nodiscard]] QString stage(const QString &original, const QString &name) const;

    /// Whether `path` lies inside the root (the root itself does not).
    [[nodiscard]] bool contains(const QString &path) const;

    /// Removes the root with everything in it, following no links; never
    /// fails. A missing root, a link or a folder of another user stays as it is.
    void purge() const;

private:
    QString m_root;
};

} // namespace glimpsehold
