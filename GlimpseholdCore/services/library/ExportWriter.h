#pragma once

#include "platform/files/FileCalls.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace glimpsehold::ExportWriter {

/// Names tried for one save: the plain name and the numbers 2 to 10000.
inline constexpr int maxAttempts = 10000;

/// Called with each candidate path just before the file is given that name.
using BeforeCommit = std::function<void(const QString &candidatePath)>;

/// Throws GlimpseholdError destinationMissing, destinationNotFolder or
/// destinationNotWritable for a folder a save cannot go into.
void checkDestination(const QString &folder, FileCalls &files = FileCalls::system());

/// The bytes of a PNG file of the library image at `originalPath`: a PNG
/// file's own bytes unchanged, any other image upright and at full size,
/// encoded anew. Throws GlimpseholdError unreadableImage.
[[nodiscard]] QByteArray pngData(const QString &originalPath);

/// Writes `data` into `folder` under the first free name of `stem`
/// ("Shot.png", "Shot (2).png", …) and returns its path. An existing file is
/// never replaced, and no partial or temporary file is left behind on any
/// failure. The bytes go first to `temporary` (a new temporaryPath() when
/// empty), which a caller names in advance so a crash's leftover can be
/// found. Throws the destination check's failures and writeFailed.
QString writeExclusively(const QByteArray &data, const QString &folder, const QString &stem,
                         const BeforeCommit &beforeCommit = {}, FileCalls &files = FileCalls::system(),
                         const QString &temporary = {});

/// A new hidden name in `folder` for the bytes of a save before they take
/// their own name: ".glimpsehold-" + UUID + ".tmp".
[[nodiscard]] QString temporaryPath(const QString &folder);
/// Whether `name` (a file name, no folder) is one temporaryPath() makes.
[[nodiscard]] bool isTemporaryName(const QString &name);

/// SHA-256 of `data` as 64 lower-case hexadecimal digits.
[[nodiscard]] QString sha256(const QByteArray &data);
/// The same digest of the file's contents; none when it cannot be read or
/// is no regular file (a pipe is never opened for reading, so never waited on).
[[nodiscard]] std::optional<QString> sha256OfFile(const QString &path);

} // namespace glimpsehold::ExportWriter
