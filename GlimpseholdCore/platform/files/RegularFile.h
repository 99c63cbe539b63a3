#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <optional>

namespace glimpsehold::RegularFile {

/// A descriptor open for reading the regular file at `path` (its bytes as
/// FileNames::encoded gives them, so any file name opens; links
/// followed), or a negative errno: -EINVAL when something else is there (a
/// folder, a pipe, a device), which is then never read. Opening never waits:
/// a pipe would block for good.
[[nodiscard]] int openDescriptor(const QString &path);

/// The same, opened into `file`, which owns the descriptor: 0 or a negative
/// errno, as openDescriptor().
[[nodiscard]] int open(QFile &file, const QString &path);

/// The whole contents of the regular file at `path`; none when it cannot be
/// opened as above or read.
[[nodiscard]] std::optional<QByteArray> contents(const QString &path);

} // namespace glimpsehold::RegularFile
