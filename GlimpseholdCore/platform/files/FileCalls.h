#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <sys/types.h>

namespace glimpsehold {

/// The few POSIX calls that write the user's and the library's files, behind
/// one virtual seam so tests can make any of them fail (tests run as root,
/// where permissions never refuse anything) or stop them all, as a crash
/// would. Paths are encoded file names (QFile::encodeName). Every call
/// answers like the kernel: a negative errno on failure.
class FileCalls {
public:
    /// Files only this user may read: everything inside the library folder.
    static constexpr mode_t privateFile = 0600;
    static constexpr mode_t privateFolder = 0700;
    /// The usual mode, narrowed by the umask: files saved into the user's folders.
    static constexpr mode_t sharedFile = 0666;

    virtual ~FileCalls() = default;

    /// The real calls.
    static FileCalls &system();

    /// renameat2(RENAME_NOREPLACE): 0, or -EEXIST when something is at `to`.
    virtual int renameNoReplace(const QByteArray &from, const QByteArray &to);
    /// rename(): replaces whatever file is at `to`, in one step.
    virtual int rename(const QByteArray &from, const QByteArray &to);
    virtual int link(const QByteArray &from, const QByteArray &to);
    virtual int unlink(const QByteArray &path);
    virtual int mkdir(const QByteArray &path, mode_t mode);
    /// Removes an empty folder.
    virtual int rmdir(const QByteArray &path);
    /// A new file opened for writing (O_CREAT | O_EXCL): the descriptor, or
    /// -EEXIST when anything is there, a dangling symbolic link included.
    virtual int openExclusive(const QByteArray &path, mode_t mode);
    /// A file opened for appending (O_APPEND), made when missing; never
    /// through a link: the descriptor, or -ELOOP where a link stands.
    virtual int openToAppend(const QByteArray &path, mode_t mode);
    /// Bytes written (possibly fewer than asked) or a negative errno.
    virtual ssize_t write(int fd, const char *data, size_t size);
    virtual int fsync(int fd);
    virtual int fdatasync(int fd);
    virtual int close(int fd);
    /// Whether the process may write into the folder at `path`: 0 or a negative errno.
    virtual int accessWrite(const QByteArray &path);

    /// Writes all of `data` to the open descriptor: 0 or a negative errno.
    int writeAll(int fd, const QByteArray &data);
    /// Writes `data` to a new file at `path` and syncs it to the disk before
    /// closing. Fails without touching an existing file; on any failure
    /// after the file was created it is removed again, so no partial file stays.
    int writeNewFile(const QByteArray &path, const QByteArray &data, mode_t mode = sharedFile);
    /// The same for a file made of `pieces`, written one after the other.
    int writeNewFile(const QByteArray &path, const QList<QByteArray> &pieces, mode_t mode = sharedFile);
    /// Makes the folder at `path` and every missing folder above it, each
    /// with `mode`, from the top down; an existing folder (or a link to one)
    /// is fine. 0, or a negative errno with `failed` set to the folder that
    /// could not be made (-ENOTDIR where something else stands).
    int makeFolders(const QString &path, mode_t mode, QString *failed = nullptr);
    /// Syncs the folder's entries, so a rename inside it outlives a crash.
    /// Best effort: a folder that cannot be opened is not synced.
    void syncFolder(const QByteArray &path);
};

/// Removes the file at `path` through `files` when it goes out of scope: the
/// hidden file a write makes is gone on every way out, a thrown error
/// included (after it was renamed, nothing is left to remove).
class RemovedOnExit {
public:
    RemovedOnExit(FileCalls &files, QString path) : m_files(files), m_path(std::move(path)) {}
    ~RemovedOnExit() { m_files.unlink(encoded()); }
    RemovedOnExit(const RemovedOnExit &) = delete;
    RemovedOnExit &operator=(const RemovedOnExit &) = delete;
    [[nodiscard]] const QString &path() const { return m_path; }

private:
    [[nodiscard]] QByteArray encoded() const;

    FileCalls &m_files;
    QString m_path;
};

} // namespace glimpsehold
