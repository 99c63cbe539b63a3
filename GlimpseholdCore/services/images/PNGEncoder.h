#pragma once

#include <QByteArray>
#include <QImage>

#include <optional>

namespace glimpsehold::PNGEncoder {

/// The image as the bytes of a PNG file that decodes to exactly its pixels,
/// with its colour profile when it has one. Built for the captures the user
/// waits on: zlib's fastest level over one cheap filter picked for the whole
/// image, strips of rows deflated on all cores into one zlib stream.
/// Palette, one-bit and deeper-than-8-bit images keep their depth through
/// Qt's own writer. None when the image is null or could not be encoded.
/// The one place images become PNG data.
[[nodiscard]] std::optional<QByteArray> encode(const QImage &image);

} // namespace glimpsehold::PNGEncoder
