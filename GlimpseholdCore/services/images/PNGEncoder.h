#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>

#include <optional>

namespace glimpsehold::PNGEncoder {

/// The image as the bytes of a PNG file that decodes to exactly its pixels,
/// with its colour profile when it has one. Built for the captures the user
/// waits on: strips of rows deflated on all cores into one zlib stream, each
/// strip filtered and deflated the way that suits its content; a picture of
/// at most 256 colours through a palette. Palette, one-bit and
/// deeper-than-8-bit images keep their depth through Qt's own writer. None
/// when the image is null or could not be encoded. The one place images
/// become PNG data.
[[nodiscard]] std::optional<QByteArray> encode(const QImage &image);

/// The same bytes as consecutive pieces (the header, one per strip, the
/// end), for a writer that need not join them first.
[[nodiscard]] std::optional<QList<QByteArray>> encodePieces(const QImage &image);

/// Starts the encoder's threads and makes their state (a deflate state and
/// buffers for each), so the first image after a while waits for little of
/// it. The state is kept between images until release(). Takes a moment:
/// call it off the GUI thread.
void prepare();

/// Gives back the state kept for the next image (a few megabytes a core),
/// for when no capture is likely soon. The next image makes it again.
void release();

/// Whether state is kept for the next image.
[[nodiscard]] bool keepsMemory();

} // namespace glimpsehold::PNGEncoder
