#include "services/RecognitionImage.h"

namespace glimpsehold::RecognitionImage {

namespace {

// Qt's grey weights (qGray), on a pixel already flattened onto white.
inline uchar grey(uint red, uint green, uint blue)
{
    return uchar((red * 11 + green * 16 + blue * 5) >> 5);
}

// A colour channel of a straight-alpha pixel drawn over white.
inline uint overWhite(uint channel, uint alpha)
{
    return (channel * alpha + 255 * (255 - alpha) + 127) / 255;
}

} // namespace

QImage greyOnWhite(const QImage &image)
{
    if (image.isNull())
        return {};
    // One pass over 32-bit pixels; every other format is brought to one first.
    const QImage source = image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32
                                  || image.format() == QImage::Format_ARGB32_Premultiplied
                              ? image
                              : image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32
                                                                              : QImage::Format_RGB32);
    const bool isPremultiplied = source.format() == QImage::Format_ARGB32_Premultiplied;
    const bool isOpaque = source.format() == QImage::Format_RGB32;
    QImage result(source.size(), QImage::Format_Grayscale8);
    if (result.isNull())
        return {};
    qint64 sum = 0;
    for (int y = 0; y < source.height(); ++y) {
        const auto *pixels = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        uchar *out = result.scanLine(y);
        uint rowSum = 0; // fits up to 16 million pixels a row
        for (int x = 0; x < source.width(); ++x) {
            const QRgb pixel = pixels[x];
            const uint alpha = isOpaque ? 255 : uint(qAlpha(pixel));
            uint red = uint(qRed(pixel)), green = uint(qGreen(pixel)), blue = uint(qBlue(pixel));
            if (alpha != 255) {
                if (isPremultiplied) {
                    red += 255 - alpha;
                    green += 255 - alpha;
                    blue += 255 - alpha;
                } else {
                    red = overWhite(red, alpha);
                    green = overWhite(green, alpha);
                    blue = overWhite(blue, alpha);
                }
            }
            out[x] = grey(red, green, blue);
            rowSum += out[x];
        }
        sum += rowSum;
    }
    // A mean below mid-grey: light text on a dark background. One inversion
    // of the whole picture costs far less than the engine's retry of every
    // line inverted.
    if (sum < qint64(result.width()) * result.height() * 128)
        result.invertPixels();
    return result;
}

} // namespace glimpsehold::RecognitionImage
