#include "services/text/RecognitionImage.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <span>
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

namespace {

// What textOnWhite() knows of one square.
struct Tile {
    uchar darkest = 255, lightest = 0;
    int lighter = 0; // pixels nearer the lightest tone than the darkest
    int pixels = 0;

    [[nodiscard]] bool isPlain() const { return lightest - darkest < plainRange; }
    [[nodiscard]] bool hasTonesOf(const Tile &other) const
    {
        return std::abs(darkest - other.darkest) <= sameTone && std::abs(lightest - other.lightest) <= sameTone;
    }
};

// The extremes of every tile, then how many of its pixels are the lighter
// tone, a band of tileSide rows at a time and each pass row by row: going
// along rows keeps the loops simple enough to vectorise.
std::vector<Tile> measureTiles(const QImage &grey, int columns)
{
    const int width = grey.width(), height = grey.height();
    const int rows = (height + tileSide - 1) / tileSide;
    std::vector<Tile> tiles(size_t(columns) * size_t(rows));
    for (int row = 0; row < rows; ++row) {
        Tile *band = tiles.data() + size_t(row) * size_t(columns);
        const int top = row * tileSide, bottom = std::min(top + tileSide, height);
        for (int y = top; y < bottom; ++y) {
            const uchar *in = grey.constScanLine(y);
            for (int column = 0; column < columns; ++column) {
                const int left = column * tileSide, right = std::min(left + tileSide, width);
                uchar low = band[column].darkest, high = band[column].lightest;
                for (int x = left; x < right; ++x) {
                    low = std::min(low, in[x]);
                    high = std::max(high, in[x]);
                }
                band[column].darkest = low;
                band[column].lightest = high;
            }
        }
        for (int y = top; y < bottom; ++y) {
            const uchar *in = grey.constScanLine(y);
            for (int column = 0; column < columns; ++column) {
                const int left = column * tileSide, right = std::min(left + tileSide, width);
                const int middle = (band[column].darkest + band[column].lightest) / 2;
                int count = 0;
                for (int x = left; x < right; ++x)
                    count += in[x] > middle ? 1 : 0;
                band[column].lighter += count;
                band[column].pixels += right - left;
            }
        }
    }
    return tiles;
}

// How textOnWhite() rewrites a square.
enum class Background : uchar { plain, light, dark, twoTones };

// Whether each tile lies where two backgrounds meet: the edge of a button,
// a code block or a window, with plain squares of both its tones beside it.
// Both tones are background there; inverting one would leave a grey frame
// that the engine takes for a picture, and reads no text inside or next to.
bool isBetweenBackgrounds(const std::vector<Tile> &tiles, int columns, int row, int column)
{
    const int rows = int(tiles.size()) / columns;
    const Tile &tile = tiles[size_t(row) * size_t(columns) + size_t(column)];
    bool besideDark = false, besideLight = false;
    for (int r = std::max(0, row - 1); r <= std::min(rows - 1, row + 1); ++r) {
        for (int c = std::max(0, column - 1); c <= std::min(columns - 1, column + 1); ++c) {
            const Tile &other = tiles[size_t(r) * size_t(columns) + size_t(c)];
            if (!other.isPlain())
                continue;
            const int tone = (other.darkest + other.lightest) / 2;
            besideDark |= std::abs(tone - tile.darkest) <= sameTone;
            besideLight |= std::abs(tone - tile.lightest) <= sameTone;
        }
    }
    return besideDark && besideLight;
}

// What each tile's background is. A tile with text takes the tone most
// pixels are nearer to across the tiles around it (within backgroundReach)
// that share its two tones: a square of a bold letter may be mostly ink,
// but the line it stands in is not; a button's label stands on the
// button's fill, as its neighbours do, though the page round the button
// has the label's tone. Tiles between two backgrounds take no part.
std::vector<Background> backgrounds(const std::vector<Tile> &tiles, int columns)
{
    const int rows = int(tiles.size()) / columns;
    std::vector<Background> kinds(tiles.size(), Background::plain);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            if (!tiles[size_t(row) * size_t(columns) + size_t(column)].isPlain())
                kinds[size_t(row) * size_t(columns) + size_t(column)] =
                    isBetweenBackgrounds(tiles, columns, row, column) ? Background::twoTones : Background::light;
        }
    }
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const size_t index = size_t(row) * size_t(columns) + size_t(column);
            if (kinds[index] != Background::light)
                continue;
            const Tile &tile = tiles[index];
            qint64 lighter = 0, pixels = 0;
            for (int r = std::max(0, row - backgroundReach.height());
                 r <= std::min(rows - 1, row + backgroundReach.height()); ++r) {
                for (int c = std::max(0, column - backgroundReach.width());
                     c <= std::min(columns - 1, column + backgroundReach.width()); ++c) {
                    const size_t other = size_t(r) * size_t(columns) + size_t(c);
                    if (kinds[other] != Background::plain && kinds[other] != Background::twoTones
                        && tiles[other].hasTonesOf(tile)) {
                        lighter += tiles[other].lighter;
                        pixels += tiles[other].pixels;
                    }
                }
            }
            if (lighter * 2 < pixels)
                kinds[index] = Background::dark;
        }
    }
    return kinds;
}

} // namespace

QImage textOnWhite(QImage grey)
{
    Q_ASSERT(grey.isNull() || grey.format() == QImage::Format_Grayscale8);
    const int width = grey.width(), columns = (width + tileSide - 1) / tileSide;
    if (columns == 0)
        return grey;
    const std::vector<Tile> tiles = measureTiles(grey, columns);
    const std::vector<Background> kinds = backgrounds(tiles, columns);
    // Rewritten in place: a new image would cost a fresh page fault for every 4 KiB.
    for (int y = 0; y < grey.height(); ++y) {
        uchar *pixels = grey.scanLine(y);
        const size_t band = size_t(y / tileSide) * size_t(columns);
        for (int column = 0; column < columns; ++column) {
            const Tile &tile = tiles[band + size_t(column)];
            const int left = column * tileSide, right = std::min(left + tileSide, width);
            switch (kinds[band + size_t(column)]) {
            case Background::plain:
                std::memset(pixels + left, 255, size_t(right - left));
                break;
            case Background::light: {
                // Its lightest tone made white.
                const uchar lift = uchar(255 - tile.lightest);
                for (int x = left; x < right; ++x)
                    pixels[x] = uchar(pixels[x] + lift);
                break;
            }
            case Background::dark:
                // Inverted, its darkest tone made white.
                for (int x = left; x < right; ++x)
                    pixels[x] = uchar(255 - (pixels[x] - tile.darkest));
                break;
            case Background::twoTones:
                // Both tones made white; only what lies between them stays.
                for (int x = left; x < right; ++x)
                    pixels[x] = uchar(255 - std::min(pixels[x] - tile.darkest, tile.lightest - pixels[x]));
                break;
            }
        }
    }
    return grey;
}

namespace {

// A run of dark pixels in one row: [left, right).
struct InkRun {
    int y, left, right;
    int parent; // a run of its shape, the first once all are joined
};

int rootOf(std::vector<InkRun> &runs, int run)
{
    while (runs[size_t(run)].parent != run)
        run = runs[size_t(run)].parent = runs[size_t(runs[size_t(run)].parent)].parent;
    return run;
}

// Joins the runs from `rowStart` on (one row's) to the runs of the row above
// them, from `rowBefore` to `rowStart`, that touch them, a corner included.
void joinToRowAbove(std::vector<InkRun> &runs, size_t rowBefore, size_t rowStart)
{
    for (size_t current = rowStart, above = rowBefore; current < runs.size(); ++current) {
        while (above < rowStart && runs[above].right < runs[current].left)
            ++above;
        for (size_t other = above; other < rowStart && runs[other].left <= runs[current].right; ++other) {
            const int a = rootOf(runs, int(current)), b = rootOf(runs, int(other));
            if (a != b)
                runs[size_t(std::max(a, b))].parent = std::min(a, b);
        }
    }
}

// What openFilledShapes() knows of one dark shape.
struct Shape {
    int top = INT_MAX, bottom = -1, left = INT_MAX, right = -1; // bottom and right included
    qint64 pixels = 0;
    bool isSolid = false;
    bool enclosesLight = false; // a row of it holds two runs or more

    [[nodiscard]] int width() const { return right - left + 1; }
    [[nodiscard]] int height() const { return bottom - top + 1; }
};

} // namespace

QImage openFilledShapes(QImage grey, int textHeight)
{
    Q_ASSERT(grey.isNull() || grey.format() == QImage::Format_Grayscale8);
    const int width = grey.width(), height = grey.height();
    // The dark runs of every row, joined into shapes where they touch (a
    // corner counts); a shape is solid where it holds a solidSide square,
    // found from how many dark rows end at each pixel.
    // Light pixels, most of a page, are passed over eight at a time: a byte
    // is at least fillLevel (0xF0) when its upper four bits are all set.
    static_assert(fillLevel == 0xF0);
    constexpr quint64 upperBits = 0xF0F0F0F0F0F0F0F0ULL;
    std::vector<InkRun> runs;
    std::vector<bool> solid;
    std::vector<int> darkFrom(size_t(std::max(width, 0)), 0); // where each column's dark pixels begin
    size_t rowBefore = 0;
    for (int y = 0; y < height; ++y) {
        const uchar *row = grey.constScanLine(y);
        const uchar *above = y > 0 ? grey.constScanLine(y - 1) : nullptr;
        const size_t rowStart = runs.size();
        for (int x = 0; x < width;) {
            quint64 eight = 0;
            while (x + 8 <= width && (std::memcpy(&eight, row + x, 8), (eight & upperBits) == upperBits))
                x += 8;
            while (x < width && row[x] >= fillLevel)
                ++x;
            if (x == width)
                break;
            InkRun run{y, x, x, int(runs.size())};
            bool isSolid = false;
            int streak = 0;
            for (; x < width && row[x] < fillLevel; ++x) {
                if (!above || above[x] >= fillLevel)
                    darkFrom[size_t(x)] = y;
                streak = y - darkFrom[size_t(x)] + 1 >= solidSide ? streak + 1 : 0;
                isSolid |= streak >= solidSide;
            }
            run.right = x;
            runs.push_back(run);
            solid.push_back(isSolid);
        }
        joinToRowAbove(runs, rowBefore, rowStart);
        rowBefore = rowStart;
    }
    // One Shape for each; roots come before their other runs.
    std::vector<Shape> shapes;
    std::vector<int> shapeOf(runs.size());
    for (int run = 0; run < int(runs.size()); ++run) {
        const int root = rootOf(runs, run);
        if (root == run) {
            shapeOf[size_t(run)] = int(shapes.size());
            shapes.emplace_back();
        } else {
            shapeOf[size_t(run)] = shapeOf[size_t(root)];
        }
        Shape &shape = shapes[size_t(shapeOf[size_t(run)])];
        const InkRun &part = runs[size_t(run)];
        shape.enclosesLight |= part.y == shape.bottom; // a second run in the same row
        shape.top = std::min(shape.top, part.y);
        shape.bottom = std::max(shape.bottom, part.y);
        shape.left = std::min(shape.left, part.left);
        shape.right = std::max(shape.right, part.right - 1);
        shape.pixels += part.right - part.left;
        shape.isSolid |= solid[size_t(run)];
    }
    // The runs of each solid shape, row by row: where each shape's list
    // starts in one array.
    std::vector<int> firstRun(shapes.size() + 1, 0);
    for (int run = 0; run < int(runs.size()); ++run)
        firstRun[size_t(shapeOf[size_t(run)]) + 1] += shapes[size_t(shapeOf[size_t(run)])].isSolid ? 1 : 0;
    for (size_t shape = 0; shape < shapes.size(); ++shape)
        firstRun[shape + 1] += firstRun[shape];
    std::vector<int> solidRuns(size_t(firstRun.back()));
    {
        std::vector<int> filledSoFar(firstRun.begin(), firstRun.end() - 1);
        for (int run = 0; run < int(runs.size()); ++run)
            if (shapes[size_t(shapeOf[size_t(run)])].isSolid)
                solidRuns[size_t(filledSoFar[size_t(shapeOf[size_t(run)])]++)] = run;
    }
    for (size_t index = 0; index < shapes.size(); ++index) {
        const Shape &shape = shapes[index];
        if (!shape.isSolid)
            continue;
        const std::span<const int> shapeRuns(solidRuns.data() + firstRun[index],
                                             size_t(firstRun[index + 1] - firstRun[index]));
        // Its fill is its commonest tone; text much darker than a light
        // enough fill is a label the squares left dark on it.
        std::array<int, 256> histogram{};
        for (const int run : shapeRuns) {
            const uchar *row = grey.constScanLine(runs[size_t(run)].y);
            for (int x = runs[size_t(run)].left; x < runs[size_t(run)].right; ++x)
                ++histogram[row[x]];
        }
        const int tone = int(std::max_element(histogram.begin(), histogram.end()) - histogram.begin());
        int darker = 0;
        for (int value = 0; value < tone - labelContrast; ++value)
            darker += histogram[size_t(value)];
        if (tone >= lightestText && darker >= smallestLabel) {
            // The fill and its rim made white, the label dark by as much as it is darker.
            for (const int run : shapeRuns) {
                uchar *row = grey.scanLine(runs[size_t(run)].y);
                for (int x = runs[size_t(run)].left; x < runs[size_t(run)].right; ++x)
                    row[x] = row[x] >= tone ? 255 : uchar(255 - (tone - row[x]) * 255 / tone);
            }
            continue;
        }
        // A shape of one tone with nothing inside, as tall as text and
        // filling its box nearly whole: an icon, a disc, a switch. Bold letters fill less,
        // and a stroke ("I", "l") is narrow.
        const double share = double(shape.pixels) / (double(shape.width()) * shape.height());
        if (!shape.enclosesLight && darker < smallestLabel && share >= clearedShare
            && 2 * shape.width() >= shape.height() && 10 * shape.height() >= 9 * textHeight) {
            for (const int run : shapeRuns)
                std::memset(grey.scanLine(runs[size_t(run)].y) + runs[size_t(run)].left, 255,
                            size_t(runs[size_t(run)].right - runs[size_t(run)].left));
        }
    }
    return grey;
}

QImage clearDotsInZeros(QImage grey, int textHeight)
{
    Q_ASSERT(grey.isNull() || grey.format() == QImage::Format_Grayscale8);
    const int width = grey.width(), height = grey.height();
    if (grey.isNull() || textHeight <= 0)
        return grey;
    // The dark runs of every row, joined into glyphs where they touch;
    // rowStarts[y] is where row y's runs begin, left to right.
    std::vector<InkRun> runs;
    std::vector<size_t> rowStarts(size_t(height) + 1);
    for (int y = 0; y < height; ++y) {
        const uchar *row = grey.constScanLine(y);
        const size_t rowStart = rowStarts[size_t(y)] = runs.size();
        for (int x = 0; x < width;) {
            while (x < width && row[x] >= dotLevel)
                ++x;
            if (x == width)
                break;
            InkRun run{y, x, x, int(runs.size())};
            while (x < width && row[x] < dotLevel)
                ++x;
            run.right = x;
            runs.push_back(run);
        }
        if (y > 0)
            joinToRowAbove(runs, rowStarts[size_t(y) - 1], rowStart);
    }
    rowStarts[size_t(height)] = runs.size();
    std::vector<Shape> glyphs;
    std::vector<int> glyphOf(runs.size());
    for (int run = 0; run < int(runs.size()); ++run) {
        const int root = rootOf(runs, run);
        if (root == run) {
            glyphOf[size_t(run)] = int(glyphs.size());
            glyphs.emplace_back();
        } else {
            glyphOf[size_t(run)] = glyphOf[size_t(root)];
        }
        Shape &glyph = glyphs[size_t(glyphOf[size_t(run)])];
        const InkRun &part = runs[size_t(run)];
        glyph.top = std::min(glyph.top, part.y);
        glyph.bottom = std::max(glyph.bottom, part.y);
        glyph.left = std::min(glyph.left, part.left);
        glyph.right = std::max(glyph.right, part.right - 1);
    }
    // The glyph at (x, y), or -1 on light.
    const auto glyphAt = [&](int x, int y) {
        const auto first = runs.begin() + qsizetype(rowStarts[size_t(y)]);
        const auto last = runs.begin() + qsizetype(rowStarts[size_t(y) + 1]);
        const auto run = std::partition_point(first, last, [x](const InkRun &r) { return r.right <= x; });
        return run != last && run->left <= x ? glyphOf[size_t(run - runs.begin())] : -1;
    };
    // The glyph first met going from the middle of `dot` in one direction,
    // past light, within the text's height; -1 when none is.
    const auto glyphBeyond = [&](int dot, int stepX, int stepY) {
        const Shape &shape = glyphs[size_t(dot)];
        int x = (shape.left + shape.right) / 2, y = (shape.top + shape.bottom) / 2;
        while (x >= 0 && y >= 0 && x < width && y < height && glyphAt(x, y) == dot)
            x += stepX, y += stepY;
        for (int step = 0; step < textHeight && x >= 0 && y >= 0 && x < width && y < height; ++step) {
            if (const int glyph = glyphAt(x, y); glyph >= 0)
                return step > 0 && glyph != dot ? glyph : -1;
            x += stepX, y += stepY;
        }
        return -1;
    };
    const int largestDot = std::max(2, textHeight / 4);
    std::vector<bool> isDot(glyphs.size(), false);
    for (int index = 0; index < int(glyphs.size()); ++index) {
        const Shape &dot = glyphs[size_t(index)];
        if (dot.width() > largestDot || dot.height() > largestDot)
            continue;
        const int ring = glyphBeyond(index, -1, 0);
        if (ring < 0 || glyphBeyond(index, 1, 0) != ring || glyphBeyond(index, 0, -1) != ring
            || glyphBeyond(index, 0, 1) != ring)
            continue;
        // A zero: as tall as text, narrower than tall, the dot in its middle
        // third each way. A "©" or an "@" holds a letter, not a dot.
        const Shape &zero = glyphs[size_t(ring)];
        const int middleX = dot.left + dot.right, middleY = dot.top + dot.bottom; // twice the middle
        isDot[size_t(index)] = zero.height() <= textHeight && 2 * zero.height() >= textHeight
            && 10 * zero.height() >= 13 * zero.width() && 3 * (middleX - 2 * zero.left) >= 2 * zero.width()
            && 3 * (2 * zero.right - middleX) >= 2 * zero.width() && 3 * (middleY - 2 * zero.top) >= 2 * zero.height()
            && 3 * (2 * zero.bottom - middleY) >= 2 * zero.height();
    }
    // Each dot made white with the light edge its anti-aliasing left round it.
    for (size_t run = 0; run < runs.size(); ++run) {
        if (!isDot[size_t(glyphOf[run])])
            continue;
        const InkRun &part = runs[run];
        for (int y = std::max(0, part.y - 1); y <= std::min(height - 1, part.y + 1); ++y) {
            uchar *row = grey.scanLine(y);
            for (int x = std::max(0, part.left - 1); x <= std::min(width - 1, part.right); ++x)
                if (row[x] >= dotLevel || (y == part.y && x >= part.left && x < part.right))
                    row[x] = 255;
        }
    }
    return grey;
}

namespace {

// The source pixels one output pixel is made of, and their weights in
// units of 1 / weightUnit.
struct Taps {
    int first = 0;
    std::vector<quint32> weights;
};
constexpr int weightBits = 12;
constexpr quint32 weightUnit = 1u << weightBits;

// For every output pixel along one side: when shrinking, the source pixels
// it covers, each by the share it covers (what the eye averages); when
// enlarging, the two nearest, bilinearly.
std::vector<Taps> tapsFor(int source, int target)
{
    std::vector<Taps> all(static_cast<size_t>(target));
    const double step = double(source) / target;
    for (int out = 0; out < target; ++out) {
        Taps &taps = all[size_t(out)];
        std::vector<double> shares;
        if (step > 1) {
            const double begin = out * step, end = std::min(double(source), begin + step);
            taps.first = int(begin);
            for (int in = taps.first; in < source && in < end; ++in)
                shares.push_back(std::min(end, in + 1.0) - std::max(begin, double(in)));
        } else {
            const double centre = std::clamp((out + 0.5) * step - 0.5, 0.0, double(source - 1));
            taps.first = std::min(int(centre), std::max(0, source - 2));
            const double fraction = centre - taps.first;
            shares = {1 - fraction};
            if (source > 1)
                shares.push_back(fraction);
        }
        double total = 0;
        for (const double share : shares)
            total += share;
        // Whole units that add up to exactly weightUnit, so white stays white.
        quint32 given = 0;
        for (size_t i = 0; i < shares.size(); ++i) {
            const quint32 weight = i + 1 == shares.size() ? weightUnit - given
                                                          : quint32(std::lround(shares[i] / total * weightUnit));
            taps.weights.push_back(weight);
            given += weight;
        }
    }
    return all;
}

} // namespace

QImage scaledGrey(const QImage &grey, QSize size)
{
    Q_ASSERT(grey.isNull() || grey.format() == QImage::Format_Grayscale8);
    if (size == grey.size() || grey.isNull())
        return grey;
    QImage result(size, QImage::Format_Grayscale8);
    if (result.isNull())
        return {};
    const std::vector<Taps> across = tapsFor(grey.width(), size.width());
    const std::vector<Taps> down = tapsFor(grey.height(), size.height());
    // One output row at a time: its source rows summed down first, with
    // 4 bits of fraction kept, then across. Only one row is kept besides the
    // two images.
    // QImage::width() is a call: kept out of the loop, which then vectorises.
    const int sourceWidth = grey.width();
    std::vector<quint32> column(static_cast<size_t>(sourceWidth));
    for (int y = 0; y < size.height(); ++y) {
        const Taps &rows = down[size_t(y)];
        std::fill(column.begin(), column.end(), 0);
        for (size_t i = 0; i < rows.weights.size(); ++i) {
            const uchar *in = grey.constScanLine(rows.first + int(i));
            const quint32 weight = rows.weights[i];
            for (int x = 0; x < sourceWidth; ++x)
                column[size_t(x)] += weight * in[x];
        }
        for (quint32 &sum : column)
            sum = (sum + (1u << (weightBits - 5))) >> (weightBits - 4);
        uchar *out = result.scanLine(y);
        for (int x = 0; x < size.width(); ++x) {
            const Taps &taps = across[size_t(x)];
            quint32 sum = 0;
            for (size_t i = 0; i < taps.weights.size(); ++i)
                sum += taps.weights[i] * column[size_t(taps.first) + i];
            out[x] = uchar((sum + (1u << (weightBits + 3))) >> (weightBits + 4));
        }
    }
    return result;
}

double surveyScale(QSize size)
{
    return qint64(size.width()) * size.height() >= qint64(2) * 1920 * 1080 ? 0.75 : 1;
}

QList<int> lineHeights(const QImage &grey)
{
    Q_ASSERT(grey.isNull() || grey.format() == QImage::Format_Grayscale8);
    // The inked rows of each strip, in runs; a run continues a run of the
    // strip before when they share most of the taller one's rows, so a line
    // is one line however many strips it crosses, while a rule or a picture
    // beside it (one tall run) takes no line into itself.
    struct Run {
        int top, bottom, parent;
    };
    std::vector<Run> runs;
    const auto root = [&runs](int run) {
        while (runs[size_t(run)].parent != run)
            run = runs[size_t(run)].parent = runs[size_t(runs[size_t(run)].parent)].parent;
        return run;
    };
    std::vector<int> before, current;
    const int width = grey.width(), height = grey.height();
    for (int left = 0; left < width; left += lineStripWidth) {
        const int right = std::min(width, left + lineStripWidth);
        current.clear();
        int top = -1;
        for (int y = 0; y <= height; ++y) {
            const uchar *row = y < height ? grey.constScanLine(y) : nullptr;
            const bool inked = row && std::any_of(row + left, row + right, [](uchar v) { return v < inkLevel; });
            if (inked && top < 0) {
                top = y;
            } else if (!inked && top >= 0) {
                current.push_back(int(runs.size()));
                runs.push_back({top, y, int(runs.size())});
                top = -1;
            }
        }
        // Both lists run down the image.
        size_t first = 0;
        for (const int run : current) {
            const Run &here = runs[size_t(run)];
            while (first < before.size() && runs[size_t(before[first])].bottom <= here.top)
                ++first;
            for (size_t i = first; i < before.size() && runs[size_t(before[i])].top < here.bottom; ++i) {
                const Run &there = runs[size_t(before[i])];
                const int shared = std::min(here.bottom, there.bottom) - std::max(here.top, there.top);
                if (2 * shared > std::max(here.bottom - here.top, there.bottom - there.top))
                    runs[size_t(root(run))].parent = root(before[i]);
            }
        }
        before.swap(current);
    }
    std::vector<std::pair<int, int>> extents(runs.size(), {height, 0});
    for (int run = 0; run < int(runs.size()); ++run) {
        auto &[top, bottom] = extents[size_t(root(run))];
        top = std::min(top, runs[size_t(run)].top);
        bottom = std::max(bottom, runs[size_t(run)].bottom);
    }
    QList<int> heights;
    for (const auto &[top, bottom] : extents) {
        if (bottom - top >= shortestLine)
            heights.append(bottom - top);
    }
    return heights;
}

int textHeight(const QImage &grey)
{
    QList<int> heights = lineHeights(grey);
    if (heights.isEmpty())
        return 0;
    std::sort(heights.begin(), heights.end());
    return heights[(heights.size() - 1) / 2];
}

double layoutScale(const QImage &grey)
{
    const double survey = surveyScale(grey.size());
    QList<int> heights = lineHeights(grey);
    if (heights.isEmpty())
        return survey; // nothing that looks like text: let the layout look
    for (int &height : heights)
        height = int(height * survey);
    return readingScale(std::move(heights), survey, grey.size());
}

double readingScale(QList<int> lineHeights, double surveyScale, QSize size)
{
    double scale = 2;
    if (!lineHeights.isEmpty()) {
        std::sort(lineHeights.begin(), lineHeights.end());
        // The lower median and quartile: a window's frame or a picture taken
        // for one tall line must not make the text look larger than it is.
        const int median = lineHeights[(lineHeights.size() - 1) / 2];
        const int quartile = lineHeights[(lineHeights.size() - 1) / 4];
        if (median >= smallestLineHeight && quartile < largestLineHeight)
            return surveyScale;
        // Small text only as far as it reads well: each pixel added costs time.
        scale = median < smallestLineHeight
                    ? std::min(surveyScale * enlargedLineHeight / std::max(median, 1), 2.0)
                    : std::max(surveyScale * idealLineHeight / std::max(quartile, 1), 0.25);
    }
    const double pixels = double(size.width()) * size.height();
    return scale > 1 && pixels * scale * scale > double(largestEnlargedPixels) ? 1 : scale;
}

QList<int> picturesToReread(const QList<QRect> &pictures, QSize pageSize)
{
    const double page = double(pageSize.width()) * pageSize.height();
    const auto area = [&](int index) { return double(pictures[index].width()) * pictures[index].height(); };
    QList<int> bySize;
    for (int index = 0; index < pictures.size(); ++index) {
        if (!pictures[index].isEmpty() && area(index) <= page * largestRereadPictureShare)
            bySize.append(index);
    }
    std::stable_sort(bySize.begin(), bySize.end(), [&](int a, int b) { return area(a) < area(b); });
    QList<int> chosen;
    double total = 0;
    for (const int index : std::as_const(bySize)) {
        if (total + area(index) > page * 2 * largestRereadPictureShare)
            break;
        total += area(index);
        chosen.append(index);
    }
    std::sort(chosen.begin(), chosen.end());
    return chosen;
}

bool holdsLinesOfText(const QList<bool> &inkedRows)
{
    int lines = 0, run = 0;
    for (qsizetype row = 0; row <= inkedRows.size(); ++row) {
        if (row < inkedRows.size() && inkedRows[row]) {
            if (++run > 3 * largestLineHeight)
                return false;
            continue;
        }
        if (run >= shortestLine)
            ++lines;
        run = 0;
    }
    return lines >= 2;
}

bool isRereadLineText(const QString &line, float confidence)
{
    return confidence >= rereadLineConfidence
        && std::any_of(line.begin(), line.end(), [](QChar c) { return c.isLetterOrNumber(); });
}

} // namespace glimpsehold::RecognitionImage
