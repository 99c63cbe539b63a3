#pragma once

// Small image files built in the tests: encoded pictures, crafted headers.

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QtEndian>

#include <zlib.h>

namespace glimpsehold::fixtures {

inline QImage filled(int width, int height, QColor colour = Qt::red, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(width, height, format);
    image.fill(colour);
    return image;
}

/// A picture that varies everywhere, so its compressed data spans the file.
inline QImage gradient(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
    return image;
}

/// The image in a file format of Qt's ("png", "jpeg", "bmp", …).
inline QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, format).write(image);
    return bytes;
}

/// A small PNG whose header claims another size (its checksum made to match).
inline QByteArray pngClaiming(quint32 width, quint32 height)
{
    QByteArray png = encoded(filled(4, 3), "png");
    qToBigEndian(width, png.data() + 16);
    qToBigEndian(height, png.data() + 20);
    const uLong crc = crc32(0, reinterpret_cast<const Bytef *>(png.constData() + 12), 17);
    qToBigEndian(quint32(crc), png.data() + 29);
    return png;
}

/// A JPEG of 40 × 30 stored pixels, left half red and right half blue,
/// carrying an EXIF orientation (1 to 8).
inline QByteArray jpegWithOrientation(quint16 orientation)
{
    QImage image = filled(40, 30, Qt::blue);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 20; ++x)
            image.setPixelColor(x, y, Qt::red);
    QByteArray jpeg = encoded(image, "jpeg");
    // APP1: "Exif", a big-endian TIFF header and one IFD entry, tag 0x0112.
    QByteArray exif("\xFF\xE1\x00\x22"
                    "Exif\0\0"
                    "MM\x00\x2A\x00\x00\x00\x08"
                    "\x00\x01"
                    "\x01\x12\x00\x03\x00\x00\x00\x01\x00\x00\x00\x00"
                    "\x00\x00\x00\x00",
                    36);
    qToBigEndian(orientation, exif.data() + 28);
    return jpeg.insert(2, exif);
}

/// Writes `bytes` to `path` and returns the path.
inline QString writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the fixture %s", qPrintable(path));
    return path;
}

} // namespace glimpsehold::fixtures
