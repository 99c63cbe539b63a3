#pragma once

#include "platform/files/FileCalls.h"

#include <QByteArray>
#include <QString>

namespace glimpsehold::AtomicFile {

/// Replaces the file at `path` with `data` in one step, the one way the app
/// rewrites a file of its own (the library document, the export journal,
/// the text index, the settings). The bytes go to a new hidden file beside
/// it first; every write, the sync to the disk and the close are checked
/// before that file takes the name, so a full disk, a failing device or a
/// crash leaves the old file whole. 0, or a negative errno; on failure
/// nothing but the old file remains.
[[nodiscard]] int replace(const QString &path, const QByteArray &data, mode_t mode = FileCalls::privateFile,
                          FileCalls &files = FileCalls::system());

/// Whether `name` is a hidden file replace() makes for the file `fileName`
/// (left behind only by a crash).
[[nodiscard]] bool isTemporaryName(const QString &name, const QString &fileName);

} // namespace glimpsehold::AtomicFile
