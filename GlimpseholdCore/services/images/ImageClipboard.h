#pragma once

#include <QByteArray>

class QClipboard;

namespace glimpsehold::ImageClipboard {

/// Puts one item on the clipboard: the caller's PNG bytes, unchanged, as
/// "image/png" first, then the same picture as "image/tiff" for programs
/// that take no PNG. Throws GlimpseholdError clipboardFailed when the bytes
/// are no image (the clipboard is left alone) or the clipboard refuses the
/// item (it stays cleared). GUI thread only, like QClipboard itself.
void copy(const QByteArray &pngData, QClipboard &clipboard);

} // namespace glimpsehold::ImageClipboard
