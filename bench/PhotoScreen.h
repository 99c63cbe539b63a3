/*
 * Builds a large test picture in memory by summing smooth random layers for each colour channel,
 * adding grain, then painting flat bars over two edges. One seeded generator fills the grids and
 * then supplies the grain, so the order of the loops is part of the result: changing it changes
 * the picture.
 */
#pragma once

// A 5120×2880 photo-heavy screen: a large photograph-like picture (value
// noise in four octaves with grain) in thin editor chrome. The same every
// time (a fixed seed).

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include <algorithm>
#include <vector>

namespace glimpsehold::bench {

namespace photoscreen {

// Value noise: random values on a grid, smoothly interpolated.
inline float noiseAt(const std::vector<float> &grid, int cells, float x, float y)
{
    // Truncation equals rounding down only for coordinates of zero or more, which callers must
    // ensure.
    const int x0 = int(x), y0 = int(y);
    const float fx = x - float(x0), fy = y - float(y0);
    // Indices wrap, so the grid repeats: column 1639 reads column 103 of 256.
    const auto at = [&](int gx, int gy) { return grid[size_t((gy % cells) * cells + (gx % cells))]; };
    // The curve is flat at both ends, which hides the grid lines; 0.25 becomes about 0.156, and
    // 0.5 stays 0.5.
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const float top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
    const float bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
    return top + (bottom - top) * sy;
}

} // namespace photoscreen

inline QImage photoScreen()
{
    const int width = 5120, height = 2880;
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(11);
    constexpr int cells = 256;
    // Four layers for each of three channels; blue's finest is grid 2 * 4 + 3 = 11.
    std::vector<std::vector<float>> grids(12, std::vector<float>(cells * cells));
    for (auto &grid : grids)
        for (float &v : grid)
            v = float(random.generateDouble());
    // One grid cell spans 640, 160, 40 or 8 pixels, from broad shapes to fine detail.
    const float scales[4] = {1.0f / 640, 1.0f / 160, 1.0f / 40, 1.0f / 8};
    for (int y = 0; y < height; ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            int channel[3];
            for (int c = 0; c < 3; ++c) {
                float v = 0, weight = 0.55f;
                for (int o = 0; o < 4; ++o) {
                    v += weight * photoscreen::noiseAt(grids[size_t(c * 4 + o)], cells,
                                                       float(x) * scales[o] + 1000, float(y) * scales[o] + 1000);
                    weight *= 0.5f;
                }
                const float grain = float(int(random.bounded(17)) - 8);
                // The weights add up to about 1.03, so the brightest sum reaches 292 before grain,
                // and grain of -8 can fall below 0; hence the clamp.
                channel[c] = std::clamp(int(v * 255 / 0.9f + grain), 0, 255);
            }
            row[x] = qRgb(channel[0], channel[1], channel[2]);
        }
    }
    // Thin editor chrome around the picture.
    QPainter p(&image);
    p.fillRect(QRect(0, 0, width, 56), QColor(44, 44, 48));
    p.fillRect(QRect(width - 420, 56, 420, height - 56), QColor(36, 36, 40));
    return image;
}

} // namespace glimpsehold::bench
