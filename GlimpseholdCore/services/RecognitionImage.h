#pragma once

#include <QImage>

namespace glimpsehold::RecognitionImage {

/// What the text recognizer reads of `image`: one grey byte a pixel, every
/// pixel flattened onto white (a window's transparent shadow would otherwise
/// read as black), and dark-mode pictures inverted so that text is always
/// darker than its background. Null for a null image.
[[nodiscard]] QImage greyOnWhite(const QImage &image);

} // namespace glimpsehold::RecognitionImage
