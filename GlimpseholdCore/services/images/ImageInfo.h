#pragma once

#include <QImageReader>
#include <QSize>
#include <QString>

#include <memory>
#include <optional>

namespace glimpsehold::ImageInfo {

/// The largest picture the app decodes: a DCI 8K screen at 16 bits a channel
/// with alpha. Qt's default allocation limit (128 MiB) is below that; anything
/// larger (a small file whose header claims a vast picture) is refused as
/// unreadable instead of taking all memory.
inline constexpr qint64 largestDecodedBytes = qint64(8192) * 4320 * 8;

/// Deletes a reader together with the file it reads.
struct ReaderDeleter {
    void operator()(QImageReader *reader) const;
};
using Reader = std::unique_ptr<QImageReader, ReaderDeleter>;

/// A reader for the image file at `path` that tells formats apart by their
/// content alone, turns pictures upright by their orientation, and decodes
/// at most largestDecodedBytes. Null unless `path` is a regular file (after
/// following links): a FIFO or a device would block the reader for good.
[[nodiscard]] Reader openReader(const QString &path);
/// Applies the same rules to a reader over other bytes (the clipboard's).
void prepare(QImageReader &reader);

/// The MIME type name of the image the file's contents hold ("image/png"),
/// or none when the file is no readable image. A format the MIME database
/// does not know is named "image/x-" + Qt's format name.
[[nodiscard]] std::optional<QString> detectedType(const QString &path);

/// The file name extension the type is usually stored with ("png", "jpg"),
/// empty when the type has none.
[[nodiscard]] QString preferredExtension(const QString &type);

/// The size of the file's first image as it is shown: read from the header,
/// never decoding the picture, with width and height swapped for the
/// orientations that turn it by a quarter. None when the file is no readable
/// image, a side is not positive, or the picture is too large to decode.
[[nodiscard]] std::optional<QSize> pixelSize(const QString &path);

} // namespace glimpsehold::ImageInfo
