#pragma once

#include <QString>

namespace glimpsehold {

/// An advisory lock (flock) on a file, held while this object lives. The
/// system lets go of it when the process ends however it ends, so a lock
/// left by a dead process never stands in the way; the file's contents mean
/// nothing, so a damaged lock file does not either.
class FileLock {
public:
    enum class Outcome {
        held,          // this object holds the lock
        heldElsewhere, // another process (or another lock in this one) holds it
        unavailable,   // the lock file cannot be made; nothing is held
    };

    FileLock() = default;
    ~FileLock();
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    /// Takes the lock on the file at `path`, making it (mode 0600) when
    /// missing, without waiting. Something else in its place (a link, a
    /// folder) is never followed: a link or a file that cannot be opened is
    /// replaced once. `error` tells why the lock is unavailable.
    Outcome acquire(const QString &path, int *error = nullptr);

    [[nodiscard]] bool isHeld() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

} // namespace glimpsehold
