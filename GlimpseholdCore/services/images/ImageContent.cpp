/*
 * Decides whether an image is blank by drawing it into a small transparent copy and looking there
 * for a pixel with any alpha.
 */
#include "services/images/ImageContent.h"

#include <QPainter>

#include <algorithm>

namespace glimpsehold::ImageContent {

namespace {
constexpr double testSide = 256;
}

bool isFullyTransparent(const QImage &image)
{
    if (image.isNull() || !image.hasAlphaChannel())
        return false;
    // Only ever shrinks: 2560 × 1440 gives a scale of 0.1 and a 256 × 144 copy, while 100 × 50
    // keeps its size. A 5120 × 10 strip would come to half a pixel in height, so each side is held
    // to at least 1.
    const double scale = std::min(testSide / std::max(image.width(), image.height()), 1.0);
    const int width = std::max(1, int(image.width() * scale));
    const int height = std::max(1, int(image.height() * scale));

    // Sampling the reduced copy reads at most width × height pixels of a large capture.
    QImage test(width, height, QImage::Format_ARGB32_Premultiplied);
    if (test.isNull())
        return false;
    test.fill(Qt::transparent);
    {
        QPainter painter(&test);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(0, 0, width, height), image);
    }
    for (int y = 0; y < height; ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(test.constScanLine(y));
        if (std::any_of(row, row + width, [](QRgb pixel) { return qAlpha(pixel) != 0; }))
            return false;
    }
    return true;
}

} // namespace glimpsehold::ImageContent
