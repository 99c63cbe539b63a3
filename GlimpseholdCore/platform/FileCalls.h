#pragma once

#include <QByteArray>
#include <QList>

#include <sys/types.h>

namespace glimpsehold {

/// The few POSIX calls that write the user's files, behind one virtual seam
/// so tests can make any of them fail (tests run as root, where permissions
/// never refuse anything). Paths are encoded file names (QFile::encodeName).
/// Every call answers like the kernel: a negative errno on failure.
class FileCalls {
public:
    virtual ~FileCalls() = default;

    /// The real calls.
    static FileCalls &system();

    /// renameat2(RENAME_NOREPLACE): 0, or -EEXIST when something is at `to`.
    virtual int renameNoReplace(const QByteArray &from, const QByteArray &to);
    virtual int link(const QByteArray &from, const QByteArray &to);
    virtual int unlink(const QByteArray &path);
    /// A new file opened for writing (O_CREAT | O_EXCL): the descriptor, or
    /// -EEXIST when anything is there, a dangling symbolic link included.
    virtual int openExclusive(const QByteArray &path);
    /// Bytes written (possibly fewer than asked) or a negative errno.
    virtual ssize_t write(int fd, const char *data, size_t size);
    virtual int fsync(int fd);
    virtual int close(int fd);
    /// Whether the process may write into the folder at `path`: 0 or a negative errno.
    virtual int accessWrite(const QByteArray &path);

    /// Writes `data` to a new file at `path` and syncs it to the disk before
    /// closing. Fails without touching an existing file; on any failure
    /// after the file was created it is removed again, so no partial file stays.
    int writeNewFile(const QByteArray &path, const QByteArray &data);
    /// The same for a file made of `pieces`, written one after the other.
    int writeNewFile(const QByteArray &path, const QList<QByteArray> &pieces);
};

} // namespace glimpsehold
