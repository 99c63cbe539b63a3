#include "services/text/RecognitionImage.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace glimpsehold::RecognitionImage {

namespace {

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
    const int width = source.width();
    for (int y = 0; y < source.height(); ++y) {
        // Restrict: the output bytes never alias the input, so the loops vectorise.
        const auto *__restrict pixels = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        uchar *__restrict out = result.scanLine(y);
        if (isOpaque) {
            // Most captures: a loop the compiler turns into vector code.
            for (int x = 0; x < width; ++x)
                out[x] = uchar(qGray(pixels[x]));
            continue;
        }
        for (int x = 0; x < width; ++x) {
            const QRgb pixel = pixels[x];
            const uint alpha = uint(qAlpha(pixel));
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
            out[x] = uchar(qGray(int(red), int(green), int(blue)));
        }
    }
    return result;
}

QImage textOnWhite(QImage grey)
{
    Q_ASSERT(grey.isNull() || grey.format() == QImage::Format_Grayscale8);
    const int width = grey.width();
    const int tiles = (width + tileSide - 1) / tileSide;
    std::vector<uchar> darkest(static_cast<size_t>(tiles)), lightest(static_cast<size_t>(tiles));
    std::vector<int> lighter(static_cast<size_t>(tiles));
    // A band of tileSide rows at a time, each pass row by row: every tile's
    // extremes, then how many of its pixels are the lighter tone, then the
    // band is rewritten in place (a new image would cost a fresh page fault
    // for every 4 KiB). Going along rows keeps the loops simple enough to
    // vectorise.
    for (int top = 0; top < grey.height(); top += tileSide) {
        const int bottom = std::min(top + tileSide, grey.height());
        std::fill(darkest.begin(), darkest.end(), uchar(255));
        std::fill(lightest.begin(), lightest.end(), uchar(0));
        std::fill(lighter.begin(), lighter.end(), 0);
        for (int y = top; y < bottom; ++y) {
            const uchar *in = grey.constScanLine(y);
            for (int tile = 0; tile < tiles; ++tile) {
                const int left = tile * tileSide, columns = std::min(tileSide, width - left);
                uchar low = darkest[size_t(tile)], high = lightest[size_t(tile)];
                for (int x = left; x < left + columns; ++x) {
                    low = std::min(low, in[x]);
                    high = std::max(high, in[x]);
                }
                darkest[size_t(tile)] = low;
                lightest[size_t(tile)] = high;
            }
        }
        for (int y = top; y < bottom; ++y) {
            const uchar *in = grey.constScanLine(y);
            for (int tile = 0; tile < tiles; ++tile) {
                const int left = tile * tileSide, columns = std::min(tileSide, width - left);
                const int middle = (darkest[size_t(tile)] + lightest[size_t(tile)]) / 2;
                int count = 0;
                for (int x = left; x < left + columns; ++x)
                    count += in[x] > middle ? 1 : 0;
                lighter[size_t(tile)] += count;
            }
        }
        for (int y = top; y < bottom; ++y) {
            uchar *pixels = grey.scanLine(y);
            for (int tile = 0; tile < tiles; ++tile) {
                const int left = tile * tileSide, columns = std::min(tileSide, width - left);
                const uchar low = darkest[size_t(tile)], high = lightest[size_t(tile)];
                if (high - low < plainRange) {
                    std::memset(pixels + left, 255, size_t(columns));
                } else if (lighter[size_t(tile)] * 2 < columns * (bottom - top)) {
                    // A dark background: inverted, its darkest tone made white.
                    for (int x = left; x < left + columns; ++x)
                        pixels[x] = uchar(255 - (pixels[x] - low));
                } else {
                    // A light background: its lightest tone made white.
                    const uchar lift = uchar(255 - high);
                    for (int x = left; x < left + columns; ++x)
                        pixels[x] = uchar(pixels[x] + lift);
                }
            }
        }
    }
    return grey;
}

int enlargement(QList<int> lineHeights, QSize size)
{
    if (size.isEmpty() || qint64(size.width()) * size.height() * 4 > largestEnlargedPixels)
        return 1;
    if (lineHeights.isEmpty())
        return 2;
    const auto middle = lineHeights.begin() + lineHeights.size() / 2;
    std::nth_element(lineHeights.begin(), middle, lineHeights.end());
    return *middle < smallLineHeight ? 2 : 1;
}

} // namespace glimpsehold::RecognitionImage
