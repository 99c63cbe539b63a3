#pragma once

#include "platform/files/FileCalls.h"

#include <QImage>
#include <QString>

namespace glimpsehold::PNGWriter {

/// Writes `image` as a PNG file at exactly `destination` and never replaces
/// a file there. The bytes go to a hidden "." + UUID + ".tmp" file beside it,
/// reach the disk, and only then take the final name in one exclusive rename,
/// so no half-written file ever carries the name. No temporary file stays on
/// any way out. Throws GlimpseholdError writeFailed with the destination's path.
void write(const QImage &image, const QString &destination, FileCalls &files = FileCalls::system());

} // namespace glimpsehold::PNGWriter
