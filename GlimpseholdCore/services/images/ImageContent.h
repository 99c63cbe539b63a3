#pragma once

#include <QImage>

namespace glimpsehold::ImageContent {

/// Whether the image has an alpha channel and shows nothing: a window
/// captured while hidden or off its screen. An image without an alpha channel
/// is never transparent. Tested on a copy whose longer side is at most 256
/// pixels, so a speck far smaller than one test pixel may vanish.
[[nodiscard]] bool isFullyTransparent(const QImage &image);

} // namespace glimpsehold::ImageContent
