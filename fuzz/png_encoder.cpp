// Arbitrary bytes as an image: the PNG the encoder makes must decode, with
// Qt's own reader, to exactly the pixels it was given. The first byte picks
// the pixel format (low four bits) and, when its high four bits are all set,
// repeats the rows down a tall image of several strips, deflated on several
// threads; when they are 1 to 4, the pixels take only 2, 4, 16 or 256
// colours (of those the input gives), so the image goes through a palette of
// 1, 2, 4 or 8 bits; the next two give the width; the rest are the pixels,
// row after row, as 32-bit ARGB.
#include "services/images/PNGEncoder.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::array formats = {
    QImage::Format_RGB32,          QImage::Format_ARGB32,   QImage::Format_ARGB32_Premultiplied,
    QImage::Format_Grayscale8,     QImage::Format_RGB888,   QImage::Format_RGBA8888,
    QImage::Format_RGBX8888,       QImage::Format_RGB16,    QImage::Format_RGBA8888_Premultiplied,
    QImage::Format_Indexed8,       QImage::Format_RGBA64,   QImage::Format_Grayscale16,
};

// Past one strip of the encoder (a megabyte of rows), so strips meet.
constexpr std::size_t tallBytes = 3 << 19;

QImage decoded(const QByteArray &png)
{
    QBuffer buffer;
    buffer.setData(png);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    return reader.read();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 3)
        return 0;
    const QImage::Format format = formats[(data[0] & 0x0F) % formats.size()];
    const bool tall = (data[0] & 0xF0) == 0xF0;
    const int fewColours = std::array{0, 2, 4, 16, 256}[std::min(data[0] >> 4, 5) % 5];
    const int width = 1 + ((data[1] << 8 | data[2]) % 1024);
    const std::size_t rowBytes = std::size_t(width) * 4;
    const std::size_t rows = (size - 3) / rowBytes;
    if (rows == 0)
        return 0;
    const int height = tall ? int(std::max(rows, tallBytes / rowBytes + 1)) : int(rows);

    // Built as ARGB32 and converted, so every format holds a valid image.
    QImage source(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        std::memcpy(source.scanLine(y), data + 3 + (std::size_t(y) % rows) * rowBytes, rowBytes);
    if (fewColours > 0) {
        // Each pixel becomes one of the first pixels, chosen by its low byte.
        const auto *first = reinterpret_cast<const QRgb *>(source.constScanLine(0));
        const int count = std::min(fewColours, width);
        for (int y = height - 1; y >= 0; --y) {
            auto *row = reinterpret_cast<QRgb *>(source.scanLine(y));
            for (int x = y == 0 ? count : 0; x < width; ++x)
                row[x] = first[(row[x] & 0xff) % count];
        }
    }
    const QImage image = source.convertToFormat(format);

    const auto png = glimpsehold::PNGEncoder::encode(image);
    if (!png)
        std::abort(); // a valid image always encodes
    const QImage back = decoded(*png);
    if (back.size() != image.size() || back.hasAlphaChannel() != image.hasAlphaChannel())
        std::abort();
    // A palette may come back in another order: compare the colours.
    const bool same = format == QImage::Format_Indexed8
                          ? back.convertToFormat(QImage::Format_ARGB32) == image.convertToFormat(QImage::Format_ARGB32)
                          : back.convertToFormat(format) == image;
    if (!same)
        std::abort();
    return 0;
}
