#pragma once

#include <QByteArray>
#include <QImage>

#include <optional>

namespace glimpsehold::PNGEncoder {

/// The bytes of a PNG file of `image`, or none when it cannot be encoded
/// (a null image). The one place images become PNG data.
[[nodiscard]] std::optional<QByteArray> encode(const QImage &image);

} // namespace glimpsehold::PNGEncoder
