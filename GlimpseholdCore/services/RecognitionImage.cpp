/*
 * Prepares a picture for text recognition in steps that share no state. greyOnWhite() flattens any
 * format to one grey byte a pixel; textOnWhite() takes such a picture and shifts or inverts it
 * tile by tile, so that the lightest background becomes white and text stays darker; enlargement()
 * chooses between factors 1 and 2. Inverting happens in textOnWhite() alone.
 */
#include "services/RecognitionImage.h"

#include <algorithm>
#include <cstring>

namespace glimpsehold::RecognitionImage {

namespace {

// Qt's grey weights (qGray), on a pixel already flattened onto white.
inline uchar grey(uint red, uint green, uint blue)
{
    // The weights add up to 32, so the shift divides by their sum and white stays 255.
    return uchar((red * 11 + green * 16 + blue * 5) >> 5);
}

// A colour channel of a straight-alpha pixel drawn over white.
inline uint overWhite(uint channel, uint alpha)
{
    // Adding 127 rounds to the nearest value: black at alpha 128 gives (0 + 32385 + 127) / 255 =
    // 127.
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
    for (int y = 0; y < source.height(); ++y) {
        const auto *pixels = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        uchar *out = result.scanLine(y);
        for (int x = 0; x < source.width(); ++x) {
            const QRgb pixel = pixels[x];
            // Format_RGB32 gives its top byte no meaning, so it must not be read as alpha.
            const uint alpha = isOpaque ? 255 : uint(qAlpha(pixel));
            uint red = uint(qRed(pixel)), green = uint(qGreen(pixel)), blue = uint(qBlue(pixel));
            if (alpha != 255) {
                if (isPremultiplied) {
                    // Premultiplied channels already carry their alpha, so only white's share is
                    // added. A channel is at most alpha, which keeps the sum within 255.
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
        }
    }
    return result;
}

QImage textOnWhite(const QImage &grey)
{
    Q_ASSERT(grey.isNull() || grey.format() == QImage::Format_Grayscale8);
    QImage result(grey.size(), QImage::Format_Grayscale8);
    if (result.isNull())
        return {};
    for (int top = 0; top < grey.height(); top += tileSide) {
        const int rows = std::min(tileSide, grey.height() - top);
        for (int left = 0; left < grey.width(); left += tileSide) {
            const int columns = std::min(tileSide, grey.width() - left);
            int darkest = 255, lightest = 0;
            for (int y = top; y < top + rows; ++y) {
                const uchar *in = grey.constScanLine(y) + left;
                for (int x = 0; x < columns; ++x) {
                    darkest = std::min(darkest, int(in[x]));
                    lightest = std::max(lightest, int(in[x]));
                }
            }
            // Too little contrast for text: the tile becomes plain white, so faint noise is not
            // carried over.
            if (lightest - darkest < plainRange) {
                for (int y = top; y < top + rows; ++y)
                    std::memset(result.scanLine(y) + left, 255, size_t(columns));
                continue;
            }
            const int middle = (darkest + lightest) / 2;
            int lighter = 0;
            for (int y = top; y < top + rows; ++y) {
                const uchar *in = grey.constScanLine(y) + left;
                for (int x = 0; x < columns; ++x)
                    lighter += in[x] > middle;
            }
            // The larger share of pixels is taken as background, a tie as light. In a mostly dark
            // tile from 30 to 200 the middle is 115; 30 becomes 255 and text at 200 becomes 85. In
            // a light tile from 20 to 220, 220 becomes 255 and 20 becomes 55.
            const bool isDarkBackground = lighter * 2 < rows * columns;
            for (int y = top; y < top + rows; ++y) {
                const uchar *in = grey.constScanLine(y) + left;
                uchar *out = result.scanLine(y) + left;
                for (int x = 0; x < columns; ++x)
                    out[x] = isDarkBackground ? uchar(255 - (in[x] - darkest)) : uchar(in[x] + (255 - lightest));
            }
        }
    }
    return result;
}

int enlargement(QList<int> lineHeights, QSize size)
{
    // Doubling both sides makes four times the pixels. The product is taken in 64 bits, since
    // large sides would overflow an int.
    if (size.isEmpty() || qint64(size.width()) * size.height() * 4 > largestEnlargedPixels)
        return 1;
    // With no line measured, small text cannot be ruled out, so the picture is doubled if its size
    // allows.
    if (lineHeights.isEmpty())
        return 2;
    const auto middle = lineHeights.begin() + lineHeights.size() / 2;
    // Partial sorting is enough for the median and reorders only this function's own copy. An even
    // count takes the upper middle: 10 and 30 give 30.
    std::nth_element(lineHeights.begin(), middle, lineHeights.end());
    return *middle < smallLineHeight ? 2 : 1;
}

} // namespace glimpsehold::RecognitionImage
