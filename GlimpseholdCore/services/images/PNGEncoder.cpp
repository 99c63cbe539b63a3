#include "services/images/PNGEncoder.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageWriter>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <zlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace glimpsehold::PNGEncoder {

namespace {

constexpr std::array<uchar, 8> signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr int deflateWindow = 32 * 1024;
// Large enough to keep every core busy and the per-strip cost (a fresh
// deflate state, a primed dictionary) small next to the strip itself.
constexpr qint64 stripBytes = 1024 * 1024;
// Filtered rows handed to deflate at a time: stays in the core's cache.
constexpr qint64 batchBytes = 128 * 1024;
// Rows looked at to pick the filter.
constexpr int sampleRows = 48;

enum Filter : uchar { none = 0, sub = 1, up = 2, average = 3, paeth = 4 };

// Converts one source row to PNG byte order; returns `scratch` or, when the
// source row already is in that order, the source row itself.
using RowReader = const uchar *(*)(const uchar *source, uchar *scratch, int width);

const uchar *directRow(const uchar *source, uchar *, int)
{
    return source;
}

// 32-bit QRgb pixels (RGB32, ARGB32 and its premultiplied form) to RGB or RGBA.
template <int channels, bool premultiplied>
const uchar *fromQRgb(const uchar *source, uchar *scratch, int width)
{
    const auto *pixels = reinterpret_cast<const QRgb *>(source);
    for (int x = 0; x < width; ++x) {
        const QRgb p = premultiplied ? qUnpremultiply(pixels[x]) : pixels[x];
        uchar *out = scratch + channels * x;
        out[0] = uchar(p >> 16);
        out[1] = uchar(p >> 8);
        out[2] = uchar(p);
        if constexpr (channels == 4)
            out[3] = uchar(p >> 24);
    }
    return scratch;
}

const uchar *rgbFromRgbx8888(const uchar *source, uchar *scratch, int width)
{
    for (int x = 0; x < width; ++x) {
        scratch[3 * x] = source[4 * x];
        scratch[3 * x + 1] = source[4 * x + 1];
        scratch[3 * x + 2] = source[4 * x + 2];
    }
    return scratch;
}

const uchar *rgbaFromRgba8888Premultiplied(const uchar *source, uchar *scratch, int width)
{
    for (int x = 0; x < width; ++x) {
        const uchar *s = source + 4 * x;
        const QRgb p = qUnpremultiply(qRgba(s[0], s[1], s[2], s[3]));
        scratch[4 * x] = uchar(qRed(p));
        scratch[4 * x + 1] = uchar(qGreen(p));
        scratch[4 * x + 2] = uchar(qBlue(p));
        scratch[4 * x + 3] = uchar(qAlpha(p));
    }
    return scratch;
}

// How the image's rows become PNG rows.
struct Plan {
    QImage image;         // in one of the formats read directly
    RowReader read = nullptr;
    int channels = 0;     // 1 grey, 3 RGB, 4 RGBA
    uchar colorType = 0;  // PNG colour type of those channels
};

// Empty `read` means: leave the image to Qt's writer.
Plan planFor(const QImage &image)
{
    const auto plan = [&image](RowReader read, int channels, uchar colorType) {
        return Plan{image, read, channels, colorType};
    };
    switch (image.format()) {
    case QImage::Format_RGB32:
        return plan(fromQRgb<3, false>, 3, 2);
    case QImage::Format_ARGB32:
        return plan(fromQRgb<4, false>, 4, 6);
    case QImage::Format_ARGB32_Premultiplied:
        return plan(fromQRgb<4, true>, 4, 6);
    case QImage::Format_RGB888:
        return plan(directRow, 3, 2);
    case QImage::Format_RGBX8888:
        return plan(rgbFromRgbx8888, 3, 2);
    case QImage::Format_RGBA8888:
        return plan(directRow, 4, 6);
    case QImage::Format_RGBA8888_Premultiplied:
        return plan(rgbaFromRgba8888Premultiplied, 4, 6);
    case QImage::Format_Grayscale8:
        return plan(directRow, 1, 0);
    // Other layouts of at most 8 bits a channel: widened once, then read directly.
    case QImage::Format_RGB16:
    case QImage::Format_RGB666:
    case QImage::Format_RGB555:
    case QImage::Format_RGB444:
    case QImage::Format_BGR888:
        return planFor(image.convertToFormat(QImage::Format_RGB32));
    case QImage::Format_ARGB8565_Premultiplied:
    case QImage::Format_ARGB6666_Premultiplied:
    case QImage::Format_ARGB8555_Premultiplied:
    case QImage::Format_ARGB4444_Premultiplied:
    case QImage::Format_Alpha8:
        return planFor(image.convertToFormat(QImage::Format_ARGB32));
    // Palettes, one-bit and deep images: Qt's writer keeps them as they are.
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
    case QImage::Format_Indexed8:
    case QImage::Format_BGR30:
    case QImage::Format_A2BGR30_Premultiplied:
    case QImage::Format_RGB30:
    case QImage::Format_A2RGB30_Premultiplied:
    case QImage::Format_RGBX64:
    case QImage::Format_RGBA64:
    case QImage::Format_RGBA64_Premultiplied:
    case QImage::Format_Grayscale16:
    case QImage::Format_RGBX16FPx4:
    case QImage::Format_RGBA16FPx4:
    case QImage::Format_RGBA16FPx4_Premultiplied:
    case QImage::Format_RGBX32FPx4:
    case QImage::Format_RGBA32FPx4:
    case QImage::Format_RGBA32FPx4_Premultiplied:
    case QImage::Format_Invalid:
    case QImage::NImageFormats:
        return {};
    }
    return {};
}

// One filtered row: the filter byte, then `length` bytes. `prev` is the row
// above in PNG order (zeros above the first row); `bpp` bytes per pixel.
// Every byte depends only on the unfiltered rows, so the loops vectorize.
void filterRow(Filter filter, const uchar *cur, const uchar *prev, uchar *out, int length, int bpp)
{
    out[0] = filter;
    uchar *o = out + 1;
    switch (filter) {
    case none:
        std::memcpy(o, cur, size_t(length));
        return;
    case sub:
        for (int i = 0; i < bpp; ++i)
            o[i] = cur[i];
        for (int i = bpp; i < length; ++i)
            o[i] = uchar(cur[i] - cur[i - bpp]);
        return;
    case up:
        for (int i = 0; i < length; ++i)
            o[i] = uchar(cur[i] - prev[i]);
        return;
    case average:
        for (int i = 0; i < bpp; ++i)
            o[i] = uchar(cur[i] - (prev[i] >> 1));
        for (int i = bpp; i < length; ++i)
            o[i] = uchar(cur[i] - ((cur[i - bpp] + prev[i]) >> 1));
        return;
    case paeth:
        // With nothing to the left the predictor is the byte above.
        for (int i = 0; i < bpp; ++i)
            o[i] = uchar(cur[i] - prev[i]);
        for (int i = bpp; i < length; ++i) {
            const int a = cur[i - bpp], b = prev[i], c = prev[i - bpp];
            const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
            const int predictor = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
            o[i] = uchar(cur[i] - predictor);
        }
        return;
    }
}

// The filter that leaves the smallest residues (as signed bytes) on rows
// sampled over the image: near-zero residues are what deflate packs best.
Filter chooseFilter(const Plan &plan, int rowLength)
{
    const QImage &image = plan.image;
    const int height = image.height();
    const int rows = std::min(height, sampleRows);
    const auto length = static_cast<size_t>(rowLength);
    std::vector<uchar> curScratch(length), prevScratch(length), zeros(length, 0), out(length + 1);
    std::array<quint64, 5> scores{};
    for (int s = 0; s < rows; ++s) {
        const int y = int(qint64(s) * height / rows);
        const uchar *cur = plan.read(image.constScanLine(y), curScratch.data(), image.width());
        const uchar *prev = y > 0 ? plan.read(image.constScanLine(y - 1), prevScratch.data(), image.width())
                                  : zeros.data();
        for (uchar f = none; f <= paeth; ++f) {
            filterRow(Filter(f), cur, prev, out.data(), rowLength, plan.channels);
            quint64 score = 0;
            for (int i = 1; i <= rowLength; ++i)
                score += uchar(std::min<int>(out[size_t(i)], 256 - out[size_t(i)]));
            scores[f] += score;
        }
    }
    return Filter(std::min_element(scores.begin(), scores.end()) - scores.begin());
}

void putUint32(uchar *at, quint32 value)
{
    at[0] = uchar(value >> 24);
    at[1] = uchar(value >> 16);
    at[2] = uchar(value >> 8);
    at[3] = uchar(value);
}

void appendChunk(QByteArray &png, const char (&type)[5], const QByteArray &data)
{
    uchar header[8];
    putUint32(header, quint32(data.size()));
    std::memcpy(header + 4, type, 4);
    png.append(reinterpret_cast<const char *>(header), 8);
    png.append(data);
    uLong crc = crc32(0, header + 4, 4);
    crc = crc32(crc, reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size()));
    uchar trailer[4];
    putUint32(trailer, quint32(crc));
    png.append(reinterpret_cast<const char *>(trailer), 4);
}

// One strip of rows, deflated on its own into a finished IDAT chunk: length
// and type in front, the chunk's CRC behind. The first strip carries the
// zlib header; the last leaves four bytes free for the stream's Adler-32.
struct Strip {
    int firstRow = 0;
    int endRow = 0;
    QByteArray chunk;
    uLong adler = 1;      // of this strip's filtered bytes
    uLong crc = 0;        // of the chunk's type and data, trailer space excluded
    qint64 filteredLength = 0;
    bool ok = false;
};

constexpr int chunkHead = 8;
constexpr int chunkTail = 4;

void encodeStrip(const Plan &plan, Filter filter, int rowLength, Strip &strip, bool first, bool last)
{
    const QImage &image = plan.image;
    const int width = image.width();
    const qint64 filteredRow = rowLength + 1;

    // The rows just above the strip, filtered again, prime the window so a
    // strip starts as if it followed its neighbour in one stream.
    const int dictionaryRows = first ? 0 : int(std::min<qint64>(strip.firstRow, (deflateWindow + filteredRow - 1) / filteredRow));
    const int startRow = strip.firstRow - dictionaryRows;

    const auto length = static_cast<size_t>(rowLength);
    std::vector<uchar> scratchA(length), scratchB(length), zeros(length, 0);
    const qint64 batchRows = std::max<qint64>(1, batchBytes / filteredRow);
    std::vector<uchar> batch(size_t(std::max<qint64>(batchRows, dictionaryRows) * filteredRow));

    z_stream z{};
    if (deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return;
    const std::unique_ptr<z_stream, int (*)(z_stream *)> guard(&z, deflateEnd);

    strip.filteredLength = qint64(strip.endRow - strip.firstRow) * filteredRow;
    const qint64 headerBytes = first ? 2 : 0;
    strip.chunk.resize(chunkHead + headerBytes + qint64(deflateBound(&z, uLong(strip.filteredLength))) + 64 + chunkTail);
    auto *base = reinterpret_cast<uchar *>(strip.chunk.data());
    std::memcpy(base + 4, "IDAT", 4);
    qint64 written = chunkHead;
    if (first) {
        base[written++] = 0x78; // deflate, 32 KiB window
        base[written++] = 0x01; // fastest level; header check bits
    }

    const auto deflateInto = [&](const uchar *data, qint64 size, int flush) {
        z.next_in = const_cast<Bytef *>(data);
        z.avail_in = uInt(size);
        do {
            if (strip.chunk.size() - chunkTail - written < 64) {
                strip.chunk.resize(strip.chunk.size() * 3 / 2 + 4096);
                base = reinterpret_cast<uchar *>(strip.chunk.data());
            }
            z.next_out = base + written;
            z.avail_out = uInt(std::min<qint64>(strip.chunk.size() - chunkTail - written, UINT32_MAX));
            const uInt before = z.avail_out;
            const int result = deflate(&z, flush);
            written += before - z.avail_out;
            if (result == Z_STREAM_ERROR)
                return false;
            if (flush == Z_FINISH && result == Z_STREAM_END)
                return true;
        } while (z.avail_in > 0 || z.avail_out == 0 || flush == Z_FINISH);
        return true;
    };

    const uchar *prev = startRow > 0 ? plan.read(image.constScanLine(startRow - 1), scratchB.data(), width)
                                     : zeros.data();
    bool useA = true;
    qint64 filled = 0;
    for (int y = startRow; y < strip.endRow; ++y) {
        const uchar *cur = plan.read(image.constScanLine(y), (useA ? scratchA : scratchB).data(), width);
        useA = !useA;
        filterRow(filter, cur, prev, batch.data() + filled, rowLength, plan.channels);
        prev = cur;
        filled += filteredRow;
        if (y + 1 == strip.firstRow) {
            const qint64 window = std::min<qint64>(filled, deflateWindow);
            if (deflateSetDictionary(&z, batch.data() + filled - window, uInt(window)) != Z_OK)
                return;
            filled = 0;
        } else if (y >= strip.firstRow && (filled + filteredRow > qint64(batch.size()) || y + 1 == strip.endRow)) {
            strip.adler = adler32(strip.adler, batch.data(), uInt(filled));
            const bool end = y + 1 == strip.endRow;
            if (!deflateInto(batch.data(), filled, end ? (last ? Z_FINISH : Z_SYNC_FLUSH) : Z_NO_FLUSH))
                return;
            filled = 0;
        }
    }

    const qint64 dataLength = written - chunkHead + (last ? 4 : 0);
    putUint32(base, quint32(dataLength));
    strip.crc = crc32(0, base + 4, uInt(written - 4));
    strip.chunk.resize(written + (last ? 4 : 0) + chunkTail);
    strip.ok = true;
}

QThreadPool *stripPool()
{
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
        return p;
    }();
    return pool;
}

// Runs work(0) … work(count − 1) on the strip pool with the calling thread
// taking part. Whoever is free claims the next index, so the call finishes
// even when every pool thread is busy elsewhere; helpers that start late find
// nothing left and return at once.
void forEachIndex(int count, const std::function<void(int)> &work)
{
    struct Shared {
        std::atomic<int> next{0};
        QSemaphore finished;
    };
    const auto shared = std::make_shared<Shared>();
    const auto claim = [shared, count, &work] {
        for (int i = shared->next++; i < count; i = shared->next++) {
            work(i);
            shared->finished.release();
        }
    };
    const int helpers = std::min(count - 1, stripPool()->maxThreadCount());
    for (int h = 0; h < helpers; ++h)
        stripPool()->start(claim);
    claim();
    shared->finished.acquire(count);
}

std::optional<QByteArray> encodeWithQt(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image))
        return std::nullopt;
    return bytes;
}

QByteArray iccChunkData(const QColorSpace &colorSpace)
{
    const QByteArray profile = colorSpace.iccProfile();
    if (profile.isEmpty())
        return {};
    uLongf length = compressBound(uLong(profile.size()));
    QByteArray data("ICC Profile\0\0", 13); // name, its terminator, method 0 (deflate)
    const qsizetype head = data.size();
    data.resize(head + qsizetype(length));
    if (compress2(reinterpret_cast<Bytef *>(data.data() + head), &length,
                  reinterpret_cast<const Bytef *>(profile.constData()), uLong(profile.size()), Z_DEFAULT_COMPRESSION)
        != Z_OK)
        return {};
    data.resize(head + qsizetype(length));
    return data;
}

std::optional<QByteArray> encodeRows(const QImage &image)
{
    const Plan plan = planFor(image);
    if (!plan.read)
        return encodeWithQt(image);

    const int width = plan.image.width();
    const int height = plan.image.height();
    const int rowLength = width * plan.channels;
    const Filter filter = chooseFilter(plan, rowLength);

    const qint64 filteredRow = rowLength + 1;
    const int rowsPerStrip = int(std::clamp<qint64>(stripBytes / filteredRow, 1, height));
    std::vector<Strip> strips(size_t((height + rowsPerStrip - 1) / rowsPerStrip));
    for (size_t i = 0; i < strips.size(); ++i) {
        strips[i].firstRow = int(i) * rowsPerStrip;
        strips[i].endRow = std::min(height, strips[i].firstRow + rowsPerStrip);
    }
    const int count = int(strips.size());
    forEachIndex(count, [&](int i) {
        try {
            encodeStrip(plan, filter, rowLength, strips[size_t(i)], i == 0, i + 1 == count);
        } catch (const std::bad_alloc &) {
            strips[size_t(i)].ok = false;
        }
    });
    if (!std::all_of(strips.begin(), strips.end(), [](const Strip &s) { return s.ok; }))
        return std::nullopt;

    uLong adler = 1;
    for (const Strip &strip : strips)
        adler = adler32_combine(adler, strip.adler, z_off_t(strip.filteredLength));

    QByteArray header(13, Qt::Uninitialized);
    auto *h = reinterpret_cast<uchar *>(header.data());
    putUint32(h, quint32(width));
    putUint32(h + 4, quint32(height));
    h[8] = 8;               // bits a channel
    h[9] = plan.colorType;
    h[10] = h[11] = h[12] = 0; // deflate, adaptive filtering, no interlace
    const QByteArray icc = image.colorSpace().isValid() ? iccChunkData(image.colorSpace()) : QByteArray();

    qint64 total = qint64(signature.size()) + 25 + (icc.isEmpty() ? 0 : icc.size() + 12) + 12;
    for (const Strip &strip : strips)
        total += strip.chunk.size();
    QByteArray png;
    png.reserve(total);
    png.append(reinterpret_cast<const char *>(signature.data()), qsizetype(signature.size()));
    appendChunk(png, "IHDR", header);
    if (!icc.isEmpty())
        appendChunk(png, "iCCP", icc);
    for (Strip &strip : strips) {
        auto *chunk = reinterpret_cast<uchar *>(strip.chunk.data());
        const qsizetype end = strip.chunk.size() - chunkTail;
        uLong crc = strip.crc;
        if (&strip == &strips.back()) {
            putUint32(chunk + end - 4, quint32(adler));
            crc = crc32(crc, chunk + end - 4, 4);
        }
        putUint32(chunk + end, quint32(crc));
        png.append(strip.chunk);
    }
    appendChunk(png, "IEND", QByteArray());
    return png;
}

} // namespace

std::optional<QByteArray> encode(const QImage &image)
{
    if (image.isNull())
        return std::nullopt;
    try {
        return encodeRows(image);
    } catch (const std::bad_alloc &) {
        return std::nullopt; // too large for the memory at hand: not encoded, never half-written
    }
}

} // namespace glimpsehold::PNGEncoder
