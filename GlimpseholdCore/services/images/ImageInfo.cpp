/*
 * Reads an image file's type, size and completeness through readers that share one set of rules.
 * openReader() accepts regular files only and passes the new reader to prepare(); the other
 * functions that take a path build on it, each opening the file afresh. headerSize() and
 * detectedType() stay with the header, so a caller can refuse a huge picture before decodesWhole()
 * decodes it.
 */
#include "services/images/ImageInfo.h"

#include "platform/files/RegularFile.h"

#include <QFile>
#include <QMimeDatabase>

#include <mutex>

namespace glimpsehold::ImageInfo {

namespace {

// Qt's limit is one process-wide setting, in MiB.
void raiseAllocationLimit()
{
    static std::once_flag once;
    std::call_once(once, [] {
        constexpr qint64 mebibyte = 1024 * 1024;
        // Rounded up so the limit never falls below largestDecodedBytes: 1,600,000,000 bytes is
        // about 1525.9 MiB and becomes 1526.
        QImageReader::setAllocationLimit(int((largestDecodedBytes + mebibyte - 1) / mebibyte));
    });
}

} // namespace

void prepare(QImageReader &reader)
{
    raiseAllocationLimit();
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
}

void ReaderDeleter::operator()(QImageReader *reader) const
{
    if (!reader)
        return;
    // QImageReader does not own a device passed to its constructor, so the file is deleted here,
    // after the reader that uses it.
    const QIODevice *file = reader->device();
    delete reader;
    delete file;
}

Reader openReader(const QString &path)
{
    auto file = std::make_unique<QFile>();
    if (RegularFile::open(*file, path) != 0)
        return nullptr;
    Reader reader(new QImageReader(file.release()));
    prepare(*reader);
    return reader;
}

std::optional<QString> detectedType(const QString &path)
{
    const auto reader = openReader(path);
    if (!reader || !reader->canRead())
        return std::nullopt;
    const QByteArray format = reader->format();
    if (format.isEmpty())
        return std::nullopt;
    // Qt's format name serves as an extension: "jpeg" is looked up as "image.jpeg" and gives
    // "image/jpeg".
    const QMimeType type =
        QMimeDatabase().mimeTypeForFile(u"image."_qs + QString::fromLatin1(format), QMimeDatabase::MatchExtension);
    if (type.isDefault())
        return u"image/x-"_qs + QString::fromLatin1(format);
    return type.name();
}

QString preferredExtension(const QString &type)
{
    return QMimeDatabase().mimeTypeForName(type).preferredSuffix();
}

std::optional<QSize> headerSize(const QString &path)
{
    const auto reader = openReader(path);
    if (!reader || !reader->canRead())
        return std::nullopt;
    QSize size = reader->size();
    if (size.width() <= 0 || size.height() <= 0)
        return std::nullopt;
    // Each quarter-turn orientation, mirrored or not, contains the Rotate90 bit, so a 4000 × 3000
    // picture stored sideways is reported as 3000 × 4000.
    if (reader->transformation() & QImageIOHandler::TransformationRotate90)
        size.transpose();
    return size;
}

bool isTooLarge(QSize size)
{
    // Widened before multiplying: 50,000 × 50,000 would overflow an int. Exactly largestPixelCount
    // is still allowed.
    return qint64(size.width()) * size.height() > largestPixelCount;
}

std::optional<QSize> pixelSize(const QString &path)
{
    const std::optional<QSize> size = headerSize(path);
    if (!size || isTooLarge(*size))
        return std::nullopt;
    return size;
}

bool decodesWhole(const QString &path)
{
    const auto reader = openReader(path);
    if (!reader || !reader->canRead())
        return false;
    const QByteArray format = reader->format();
    if (reader->read().isNull())
        return false;
    if (format != "jpeg" && format != "bmp")
        return true;
    // Decoded, but these two decode a file cut short without a word.
    QIODevice *file = reader->device();
    if (!file->seek(0))
        return false;
    const QByteArray bytes = file->readAll();
    if (format == "jpeg") {
        // Entropy-coded data escapes 0xFF, so the marks stand only for themselves.
        const qsizetype lastScan = bytes.lastIndexOf("\xFF\xDA");
        // Searching after the last scan keeps an embedded thumbnail's earlier end mark from
        // passing for the picture's own.
        return lastScan >= 0 && bytes.indexOf("\xFF\xD9", lastScan + 2) > lastScan;
    }
    if (bytes.size() < 6)
        return false;
    // The file length is little-endian in bytes 2 to 5: 36 10 0E 00 in hex is 921,654. A file
    // shorter than that was cut; a declared 0 says nothing about the length and passes.
    const quint32 declared = quint32(quint8(bytes[2])) | quint32(quint8(bytes[3])) << 8
        | quint32(quint8(bytes[4])) << 16 | quint32(quint8(bytes[5])) << 24;
    return declared == 0 || declared <= quint64(bytes.size());
}

} // namespace glimpsehold::ImageInfo
