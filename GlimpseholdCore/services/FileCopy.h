#pragma once

#include "platform/FileCalls.h"

#include <QString>

namespace glimpsehold::FileCopy {

/// A descriptor open for reading the regular file at `path` (links
/// followed), or a negative errno: -EINVAL when it is no regular file, which
/// is then never read. Opening does not wait: a pipe would block for good.
[[nodiscard]] int openRegularFile(const QString &path);

/// Writes the whole contents of the regular file at `source` into the open
/// descriptor `target` through `files`. 0, or a negative errno: of opening or
/// reading the source (-EINVAL when it is no regular file, which is never
/// read: a pipe would block), or of a write.
[[nodiscard]] int copyInto(const QString &source, int target, FileCalls &files);

} // namespace glimpsehold::FileCopy
