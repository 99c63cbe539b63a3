#pragma once

#include "platform/files/FileCalls.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <chrono>
#include <optional>

namespace glimpsehold::TrashedFiles {

/// One freedesktop.org Trash folder (holding "files" and "info"), and the
/// folder its items' relative original paths start from: the top of its
/// volume, or empty for the home Trash, whose paths are absolute.
struct Folder {
    QString path;
    QString top;
    friend bool operator==(const Folder &, const Folder &) = default;
};

/// The Trash folders a file that lay on the file system mounted at `top`
/// may have been sent to: the home Trash, then the volume's "top/.Trash/UID"
/// and "top/.Trash-UID". Judged on the paths alone.
[[nodiscard]] QList<Folder> foldersFor(const QString &top, const QString &homeTrash, uint uid);

/// One item in a Trash, as its ".trashinfo" tells it.
struct Item {
    QString file;                       // where it lies: <trash>/files/<name>
    QString info;                       // <trash>/info/<name>.trashinfo
    QString originalPath;               // where it was: absolute, "." and ".." resolved
    std::optional<QDateTime> deletedAt; // local time, whole seconds
    friend bool operator==(const Item &, const Item &) = default;
};

/// What a ".trashinfo" says: its "Path" (percent-encoded, taken from `top`
/// when relative) and its "DeletionDate". None for anything else, and for a
/// relative path without a top. `file` and `info` are left empty.
[[nodiscard]] std::optional<Item> parseInfo(const QByteArray &bytes, const QString &top);

struct Listing {
    QList<Item> items;
    bool isReadable = false; // the Trash folder and its "files" may be read (below)
    bool isComplete = true;  // false when the deadline came first
};

/// The items of a Trash folder, read from its "info" folder until
/// `deadline`. A volume's Trash is read only where it is a plain folder,
/// never through a link, and "top/.Trash/UID" only when "top/.Trash" is
/// sticky, as the Trash rules ask: anyone may write on a removable disk.
[[nodiscard]] Listing items(const Folder &trash, std::chrono::steady_clock::time_point deadline);

/// What tells that a file is still the one sent to the Trash, unchanged:
/// the same file on the disk, of the same size, last written at the same moment.
struct Fingerprint {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modified = 0; // nanoseconds since the epoch
    friend bool operator==(const Fingerprint &, const Fingerprint &) = default;

    /// Of the plain file at `path` (a link is not followed); none otherwise.
    [[nodiscard]] static std::optional<Fingerprint> of(const QString &path);
    /// One line of text, kept beside a removal until it is settled.
    [[nodiscard]] QByteArray encoded() const;
    [[nodiscard]] static std::optional<Fingerprint> decoded(const QByteArray &text);
};

/// The item sent to the Trash from `originalPath` that still has
/// `fingerprint`, in the first of `trashes` that holds one.
[[nodiscard]] std::optional<Item> find(const QList<Folder> &trashes, const QString &originalPath,
                                       const Fingerprint &fingerprint,
                                       std::chrono::steady_clock::time_point deadline);

enum class PutBack {
    done,      // the file is at its original path, its info file gone
    nameTaken, // something stands at the original path: nothing changed
    failed,    // nothing changed
};

/// Moves the item back to its original path, never over anything there
/// (the folder is made again when it is gone), then removes its info file.
[[nodiscard]] PutBack putBack(const Item &item, FileCalls &files);

} // namespace glimpsehold::TrashedFiles
