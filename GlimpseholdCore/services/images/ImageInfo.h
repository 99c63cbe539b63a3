#pragma once

#include <QImageReader>
#include <QSize>
#include <QString>

#include <memory>
#include <optional>

namespace glimpsehold::ImageInfo {

/// The largest picture the app takes in: 200 megapixels, a 16,000 × 12,000
/// photo. A file whose header claims more (a small file can claim a vast
/// picture) is refused by its header, before any decoding.
inline constexpr qint64 largestPixelCount = 200'000'000;
/// What decoding may allocate: the largest picture at 16 bits a channel with
/// alpha. Qt's default allocation limit (128 MiB) holds only about 33
/// megapixels; this one still stops a picture that lies about its size.
inline constexpr qint64 largestDecodedBytes = largestPixelCount * 8;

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
/// image or a side is not positive; headerSize() also gives the size of a
/// picture larger than largestPixelCount, which pixelSize() refuses.
[[nodiscard]] std::optional<QSize> headerSize(const QString &path);
[[nodiscard]] std::optional<QSize> pixelSize(const QString &path);
[[nodiscard]] bool isTooLarge(QSize size);

/// Whether the file's first image decodes, to its end: a file cut short
/// (by a crash, a full disk or a failed download) is no image to keep. Qt
/// fills a JPEG or a BMP that ends early with grey, so for these the file
/// must also reach its own end (a JPEG's end-of-image mark after its last
/// scan, the length a BMP header gives). Decodes the whole picture: never
/// on the GUI thread for a large file.
[[nodiscard]] bool decodesWhole(const QString &path);

} // namespace glimpsehold::ImageInfo
