#pragma once

#include "platform/files/FileCalls.h"

#include <QString>

namespace glimpsehold::FileCopy {

/// Writes the whole contents of the regular file at `source` into the open
/// descriptor `target` through `files`. 0, or a negative errno: of opening or
/// reading the source (-EINVAL when it is no regular file, which is never
/// read: a pipe would block), or of a write.
[[nodiscard]] int copyInto(const QString &source, int target, FileCalls &files);

} // namespace glimpsehold::FileCopy
