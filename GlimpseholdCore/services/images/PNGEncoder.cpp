#include "services/images/PNGEncoder.h"

#include "platform/process/MemoryArenas.h"
#include "platform/process/ThreadHandOff.h"
#include "services/app/WorkPools.h"
#include "services/images/ColourTable.h"
#include "services/images/DeflateJoin.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageWriter>
#include <QMutex>
#include <QSemaphore>

#include <libdeflate.h>
#include <zlib.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <tuple>
#include <vector>

namespace glimpsehold::PNGEncoder {

namespace {

constexpr std::array<uchar, 8> signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// Large enough to keep every core busy and the per-strip cost (a fresh
// window, the choices made for it) small next to the strip itself.
constexpr qint64 stripBytes = 1024 * 1024;
constexpr qint64 minimumStripBytes = 256 * 1024;
// libdeflate's levels for strips of screens, measured on screens of
// terminals, file managers and settings at 1080p and 4K (bench/png_sizes):
// 7 is the last before the time doubles; a palette's strips hold a third
// of the bytes of the same rows, so they can take the next.
constexpr int screenLevel = 7;
constexpr int paletteLevel = 8;
// A strip's sample: a sixteenth of its rows at each of four places.
constexpr qint64 samplePlaces = 4;
constexpr qint64 sampleShare = 16;
// What DeflateJoin::leaveOpen adds to a strip.
constexpr qint64 joinBytes = 5;

enum Filter : uchar { none = 0, sub = 1, up = 2, average = 3, paeth = 4 };

struct Plan;

// Converts one source row to PNG bytes; returns `scratch` or, when the
// source row already is in that order, the source row itself.
using RowReader = const uchar *(*)(const Plan &plan, const uchar *source, uchar *scratch);

// How the image's rows become PNG rows.
struct Plan {
    QImage image;          // in one of the formats read directly
    RowReader read = nullptr;
    int bytesPerPixel = 0; // how far left a filter looks: whole pixels, at least a byte
    int rowLength = 0;     // the bytes of a PNG row, its filter byte not counted
    uchar colorType = 0;   // PNG colour type
    uchar bitDepth = 8;
    // Pictures of 32-bit QRgb pixels may be written with a palette: the
    // bits every pixel is given first (an opaque format's alpha), then each
    // colour's index.
    bool quads = false;
    QRgb setBits = 0;
    std::shared_ptr<const ColourTable> palette;
};

const uchar *directRow(const Plan &, const uchar *source, uchar *)
{
    return source;
}

// 32-bit QRgb pixels (RGB32, ARGB32 and its premultiplied form) to RGB or RGBA.
template <int channels, bool premultiplied>
const uchar *fromQRgb(const Plan &plan, const uchar *source, uchar *scratch)
{
    const auto *pixels = reinterpret_cast<const QRgb *>(source);
    for (int x = 0, width = plan.image.width(); x < width; ++x) {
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

const uchar *rgbFromRgbx8888(const Plan &plan, const uchar *source, uchar *scratch)
{
    for (int x = 0, width = plan.image.width(); x < width; ++x) {
        scratch[3 * x] = source[4 * x];
        scratch[3 * x + 1] = source[4 * x + 1];
        scratch[3 * x + 2] = source[4 * x + 2];
    }
    return scratch;
}

const uchar *rgbaFromRgba8888Premultiplied(const Plan &plan, const uchar *source, uchar *scratch)
{
    for (int x = 0, width = plan.image.width(); x < width; ++x) {
        const uchar *s = source + 4 * x;
        const QRgb p = qUnpremultiply(qRgba(s[0], s[1], s[2], s[3]));
        scratch[4 * x] = uchar(qRed(p));
        scratch[4 * x + 1] = uchar(qGreen(p));
        scratch[4 * x + 2] = uchar(qBlue(p));
        scratch[4 * x + 3] = uchar(qAlpha(p));
    }
    return scratch;
}

// QRgb pixels to their palette indexes, `depth` bits each, packed from the
// high bits of each byte.
template <int depth>
const uchar *paletteIndexes(const Plan &plan, const uchar *source, uchar *scratch)
{
    const auto *pixels = reinterpret_cast<const QRgb *>(source);
    const ColourTable &palette = *plan.palette;
    if constexpr (depth < 8)
        std::memset(scratch, 0, size_t(plan.rowLength));
    QRgb last = pixels[0] | plan.setBits;
    int index = palette.indexOf(last);
    for (int x = 0, width = plan.image.width(); x < width; ++x) {
        // Along a row of a screen the colour changes seldom.
        if (const QRgb colour = pixels[x] | plan.setBits; colour != last) {
            last = colour;
            index = palette.indexOf(colour);
        }
        if constexpr (depth == 8)
            scratch[x] = uchar(index);
        else
            scratch[x * depth / 8] |= uchar(index << (8 - depth - x * depth % 8));
    }
    return scratch;
}

// Empty `read` means: leave the image to Qt's writer.
Plan planFor(const QImage &image)
{
    const auto plan = [&image](RowReader read, int channels, uchar colorType) {
        Plan made;
        made.image = image;
        made.read = read;
        made.bytesPerPixel = channels;
        made.rowLength = image.width() * channels;
        made.colorType = colorType;
        return made;
    };
    const auto quads = [&plan](RowReader read, int channels, uchar colorType, QRgb setBits) {
        Plan made = plan(read, channels, colorType);
        made.quads = true;
        made.setBits = setBits;
        return made;
    };
    switch (image.format()) {
    case QImage::Format_RGB32:
        return quads(fromQRgb<3, false>, 3, 2, 0xff000000);
    case QImage::Format_ARGB32:
        return quads(fromQRgb<4, false>, 4, 6, 0);
    case QImage::Format_ARGB32_Premultiplied:
        return quads(fromQRgb<4, true>, 4, 6, 0);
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

// The same picture through a palette of `colours` (in the order they are
// written): a byte a pixel or less in place of three or four, as few bits
// as the count of colours needs.
Plan withPalette(const Plan &plan, const QList<QRgb> &colours)
{
    auto palette = std::make_shared<ColourTable>();
    for (const QRgb colour : colours)
        palette->insert(colour);
    const qsizetype count = colours.size();
    const int depth = count <= 2 ? 1 : count <= 4 ? 2 : count <= 16 ? 4 : 8;
    constexpr std::array<RowReader, 4> readers = {paletteIndexes<1>, paletteIndexes<2>, paletteIndexes<4>,
                                                  paletteIndexes<8>};
    Plan paletted = plan;
    paletted.read = readers[size_t(std::countr_zero(unsigned(depth)))];
    paletted.bytesPerPixel = 1;
    paletted.rowLength = int((qint64(plan.image.width()) * depth + 7) / 8);
    paletted.colorType = 3;
    paletted.bitDepth = uchar(depth);
    paletted.palette = std::move(palette);
    return paletted;
}

// Hands each residue of `filter` over a row to `sink(index, residue)`.
// `prev` is the row above in PNG order (zeros above the first row); `bpp`
// bytes per pixel. Every residue depends only on the unfiltered rows, so the
// loops vectorize whatever the sink does with them.
template <typename Sink>
void residues(Filter filter, const uchar *cur, const uchar *prev, int length, int bpp, Sink &&sink)
{
    switch (filter) {
    case none:
        for (int i = 0; i < length; ++i)
            sink(i, cur[i]);
        return;
    case sub:
        for (int i = 0; i < bpp; ++i)
            sink(i, cur[i]);
        for (int i = bpp; i < length; ++i)
            sink(i, uchar(cur[i] - cur[i - bpp]));
        return;
    case up:
        for (int i = 0; i < length; ++i)
            sink(i, uchar(cur[i] - prev[i]));
        return;
    case average:
        for (int i = 0; i < bpp; ++i)
            sink(i, uchar(cur[i] - (prev[i] >> 1)));
        for (int i = bpp; i < length; ++i)
            sink(i, uchar(cur[i] - ((cur[i - bpp] + prev[i]) >> 1)));
        return;
    case paeth:
        // With nothing to the left the predictor is the byte above.
        for (int i = 0; i < bpp; ++i)
            sink(i, uchar(cur[i] - prev[i]));
        // Sixteen bits hold every term, and twice as many lanes as ints.
        for (int i = bpp; i < length; ++i) {
            const qint16 a = cur[i - bpp], b = prev[i], c = prev[i - bpp];
            const qint16 pa = qint16(std::abs(b - c)), pb = qint16(std::abs(a - c)),
                         pc = qint16(std::abs(a + b - 2 * c));
            const qint16 predictor = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
            sink(i, uchar(cur[i] - predictor));
        }
        return;
    }
}

// How far each filter's row would be from all zeros: its residues as
// signed bytes, summed, in the order of Filter. Near-zero residues are what
// deflate packs best. All five in one pass over the row; with SSE2 sixteen
// bytes at a time, summed by psadbw, Paeth's predictor in 16-bit lanes.
std::array<quint32, 5> residueSums(const uchar *cur, const uchar *prev, int length, int bpp)
{
    std::array<quint32, 5> sums{};
#if defined(__SSE2__)
    const auto absolute = [](int r) { return std::min<uchar>(uchar(r), uchar(-r)); };
    // Bytes [from, to) one at a time: the first pixel's (nothing to its
    // left) and those past the last sixteen.
    const auto addAll = [&](int from, int to) {
        for (int i = from; i < to; ++i) {
            const int x = cur[i], a = i >= bpp ? cur[i - bpp] : 0, b = prev[i], c = i >= bpp ? prev[i - bpp] : 0;
            const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
            sums[none] += absolute(x);
            sums[sub] += absolute(x - a);
            sums[up] += absolute(x - b);
            sums[average] += absolute(x - ((a + b) >> 1));
            sums[paeth] += absolute(x - ((pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c)));
        }
    };
    const int vectorEnd = length >= bpp + 16 ? bpp + (length - bpp) / 16 * 16 : 0;
    if (vectorEnd == 0) {
        addAll(0, length);
        return sums;
    }
    addAll(0, bpp); // nothing to the left of these
    const __m128i zero = _mm_setzero_si128(), lowBit = _mm_set1_epi8(1);
    __m128i totals[5] = {zero, zero, zero, zero, zero}; // two 64-bit sums each
    const auto absoluteSum = [zero](__m128i r) { return _mm_sad_epu8(_mm_min_epu8(r, _mm_sub_epi8(zero, r)), zero); };
    const auto paethOf = [zero](__m128i a, __m128i b, __m128i c) {
        const auto magnitude = [zero](__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(zero, v)); };
        const __m128i pa = magnitude(_mm_sub_epi16(b, c)), pb = magnitude(_mm_sub_epi16(a, c)),
                      pc = magnitude(_mm_sub_epi16(_mm_add_epi16(a, b), _mm_add_epi16(c, c)));
        const __m128i notA = _mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc));
        const __m128i notB = _mm_cmpgt_epi16(pb, pc);
        const __m128i bOrC = _mm_or_si128(_mm_and_si128(notB, c), _mm_andnot_si128(notB, b));
        return _mm_or_si128(_mm_and_si128(notA, bOrC), _mm_andnot_si128(notA, a));
    };
    for (int i = bpp; i < vectorEnd; i += 16) {
        const auto load = [](const uchar *at) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(at)); };
        const __m128i x = load(cur + i), a = load(cur + i - bpp), b = load(prev + i), c = load(prev + i - bpp);
        // pavgb rounds up; the filter rounds down.
        const __m128i mean = _mm_sub_epi8(_mm_avg_epu8(a, b), _mm_and_si128(_mm_xor_si128(a, b), lowBit));
        const __m128i paethLow = paethOf(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero),
                                         _mm_unpacklo_epi8(c, zero));
        const __m128i paethHigh = paethOf(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero),
                                          _mm_unpackhi_epi8(c, zero));
        totals[none] = _mm_add_epi64(totals[none], absoluteSum(x));
        totals[sub] = _mm_add_epi64(totals[sub], absoluteSum(_mm_sub_epi8(x, a)));
        totals[up] = _mm_add_epi64(totals[up], absoluteSum(_mm_sub_epi8(x, b)));
        totals[average] = _mm_add_epi64(totals[average], absoluteSum(_mm_sub_epi8(x, mean)));
        totals[paeth] = _mm_add_epi64(totals[paeth],
                                      absoluteSum(_mm_sub_epi8(x, _mm_packus_epi16(paethLow, paethHigh))));
    }
    for (uchar f = none; f <= paeth; ++f) {
        alignas(16) std::array<quint64, 2> halves{};
        _mm_store_si128(reinterpret_cast<__m128i *>(halves.data()), totals[f]);
        sums[f] += quint32(halves[0] + halves[1]);
    }
    addAll(vectorEnd, length);
#else
    for (uchar f = none; f <= paeth; ++f)
        residues(Filter(f), cur, prev, length, bpp, [&sums, f](int, uchar r) { sums[f] += std::min<uchar>(r, uchar(-r)); });
#endif
    return sums;
}

// One filtered row: the filter byte, then `length` residues.
void filterRow(Filter filter, const uchar *cur, const uchar *prev, uchar *out, int length, int bpp)
{
    out[0] = filter;
    uchar *o = out + 1;
    residues(filter, cur, prev, length, bpp, [o](int i, uchar r) { o[i] = r; });
}

qint64 zeroCount(const uchar *bytes, qint64 length)
{
    qint64 zeros = 0;
    for (qint64 i = 0; i < length; ++i)
        zeros += bytes[i] == 0;
    return zeros;
}

void putUint32(uchar *at, quint32 value)
{
    at[0] = uchar(value >> 24);
    at[1] = uchar(value >> 16);
    at[2] = uchar(value >> 8);
    at[3] = uchar(value);
}

QByteArray chunk(const char (&type)[5], const QByteArray &data)
{
    QByteArray bytes(8 + data.size() + 4, Qt::Uninitialized);
    auto *at = reinterpret_cast<uchar *>(bytes.data());
    putUint32(at, quint32(data.size()));
    std::memcpy(at + 4, type, 4);
    std::memcpy(at + 8, data.constData(), size_t(data.size()));
    putUint32(at + 8 + data.size(), libdeflate_crc32(0, at + 4, size_t(4 + data.size())));
    return bytes;
}

// One strip of rows, deflated on its own into a finished IDAT chunk: length
// and type in front, the chunk's CRC behind. The first strip carries the
// zlib header; the last leaves four bytes free for the stream's Adler-32.
struct Strip {
    int firstRow = 0;
    int endRow = 0;
    QByteArray chunk;
    uLong adler = 1;      // of this strip's filtered bytes
    quint32 crc = 0;      // of the chunk's type and data, trailer space excluded
    qint64 filteredLength = 0;
    bool ok = false;
};

// Rows cut into strips of at most about stripBytes, as many as a multiple of
// the threads that take them: a 1080p screen in nine strips of 0.7 MB on
// nine threads finishes in one round, where six of 1 MB would leave three
// threads idle and take longer. Never under minimumStripBytes, though: a
// strip starts its matches afresh, and a small picture would pay for it.
std::vector<Strip> stripsOf(int height, qint64 rowBytes)
{
    const qint64 threads = WorkPools::pngStrips()->maxThreadCount() + 1;
    const qint64 total = qint64(height) * rowBytes;
    const qint64 rounds = (total + threads * stripBytes - 1) / (threads * stripBytes);
    const qint64 bytes = std::max((total + rounds * threads - 1) / (rounds * threads), minimumStripBytes);
    const int rowsPerStrip = int(std::clamp<qint64>((bytes + rowBytes - 1) / rowBytes, 1, height));
    std::vector<Strip> strips(size_t((height + rowsPerStrip - 1) / rowsPerStrip));
    for (size_t i = 0; i < strips.size(); ++i) {
        strips[i].firstRow = int(i) * rowsPerStrip;
        strips[i].endRow = std::min(height, strips[i].firstRow + rowsPerStrip);
    }
    return strips;
}

constexpr int chunkHead = 8;
constexpr int chunkTail = 4;

// A worker's compressors and buffers, kept between strips and between
// images: fresh ones for every strip cost more in page faults than the
// filtering. Kept by the encoder, not by a thread, so release() gives them
// all back at once.
class StripWorker {
public:
    StripWorker() = default;
    StripWorker(const StripWorker &) = delete;
    StripWorker &operator=(const StripWorker &) = delete;
    ~StripWorker()
    {
        if (m_hasStream)
            deflateEnd(&m_stream);
        libdeflate_free_compressor(m_compressor);
        libdeflate_free_compressor(m_paletteCompressor);
    }

    /// The release() that had last run when this worker was taken out.
    quint64 takenAfterRelease = 0;

    void encode(const Plan &plan, Strip &strip, bool first, bool last);
    /// The compressors and the buffers of a strip of a screen, made and touched now.
    void prepare();

private:
    // Rows [from, to) into m_filtered, each with the filter that leaves the
    // smallest residues, and into m_unfiltered as they are.
    void filterRows(const Plan &plan, int from, int to);
    // Into m_deflated; each ends open for the next strip unless `last`.
    std::optional<qint64> deflateScreen(const Plan &plan, qint64 length, bool last, const uchar *&kept);
    // Whether the strip's rows unfiltered deflate smaller than filtered, as
    // far as a sample of them shows; at least 2 × samplePlaces rows.
    bool sampleFavoursUnfiltered(libdeflate_compressor *compressor, qint64 filteredRow, qint64 length);
    std::optional<qint64> deflateRuns(const uchar *data, qint64 length, bool last);

    z_stream m_stream{};
    bool m_hasStream = false;
    libdeflate_compressor *m_compressor = nullptr;
    libdeflate_compressor *m_paletteCompressor = nullptr; // made on the first palette image
    std::vector<uchar> m_rowA, m_rowB, m_zeros, m_filtered, m_unfiltered, m_deflated, m_trial, m_sample;
};

// The workers not in use right now. A strip takes one (or makes one) and
// puts it back when done.
class IdleWorkers {
public:
    static IdleWorkers &shared()
    {
        static IdleWorkers *workers = new IdleWorkers; // used by pool threads until the process ends
        return *workers;
    }

    std::unique_ptr<StripWorker> take()
    {
        std::unique_ptr<StripWorker> worker;
        quint64 releases = 0;
        {
            const QMutexLocker locker(&m_lock);
            releases = m_releases;
            if (!m_idle.empty()) {
                worker = std::move(m_idle.back());
                m_idle.pop_back();
            }
        }
        if (!worker)
            worker = std::make_unique<StripWorker>();
        worker->takenAfterRelease = releases;
        return worker;
    }

    // A worker out while clear() ran is freed here rather than kept: the
    // release also covers preparations and encodes still running.
    void putBack(std::unique_ptr<StripWorker> worker)
    {
        std::unique_ptr<StripWorker> stale; // freed after the lock is let go
        const QMutexLocker locker(&m_lock);
        if (worker->takenAfterRelease == m_releases)
            m_idle.push_back(std::move(worker));
        else
            stale = std::move(worker);
    }

    void clear()
    {
        std::vector<std::unique_ptr<StripWorker>> idle; // freed after the lock is let go
        const QMutexLocker locker(&m_lock);
        ++m_releases;
        idle.swap(m_idle);
    }

    [[nodiscard]] bool isEmpty()
    {
        const QMutexLocker locker(&m_lock);
        return m_idle.empty();
    }

private:
    QMutex m_lock;
    std::vector<std::unique_ptr<StripWorker>> m_idle;
    quint64 m_releases = 0;
};

// A worker for as long as it lives, then back among the idle ones.
class BorrowedWorker {
public:
    BorrowedWorker() : m_worker(IdleWorkers::shared().take()) {}
    ~BorrowedWorker() { IdleWorkers::shared().putBack(std::move(m_worker)); }
    BorrowedWorker(const BorrowedWorker &) = delete;
    BorrowedWorker &operator=(const BorrowedWorker &) = delete;
    StripWorker *operator->() const { return m_worker.get(); }

private:
    std::unique_ptr<StripWorker> m_worker;
};

void StripWorker::filterRows(const Plan &plan, int from, int to)
{
    const QImage &image = plan.image;
    const int length = plan.rowLength;
    const qint64 filteredRow = length + 1;
    const uchar *prev = from > 0 ? plan.read(plan, image.constScanLine(from - 1), m_rowB.data()) : m_zeros.data();
    bool useA = true;
    qint64 at = 0;
    for (int y = from; y < to; ++y) {
        const uchar *cur = plan.read(plan, image.constScanLine(y), (useA ? m_rowA : m_rowB).data());
        useA = !useA;
        const std::array<quint32, 5> sums = residueSums(cur, prev, length, plan.bytesPerPixel);
        const auto best = Filter(std::min_element(sums.begin(), sums.end()) - sums.begin());
        filterRow(best, cur, prev, m_filtered.data() + at, length, plan.bytesPerPixel);
        m_unfiltered[size_t(at)] = none;
        std::memcpy(m_unfiltered.data() + at + 1, cur, size_t(length));
        at += filteredRow;
        prev = cur;
    }
}

// Screens of windows and text: most residues are zero. The filter whose
// residues sum smallest suits pictures and gradients, but breaks the
// repeats of text apart: the same letter on the same ground is the same
// bytes unfiltered, and other bytes under Up or Paeth wherever the row
// above differs. So the strip is deflated the way a sample of it deflates
// smaller: terminals come out 4–11 % smaller than with the summed filters
// alone, icon views 2–4 % smaller than with either alone. The sample, a
// sixteenth of the rows at each of four places, judges as well as deflating
// both whole within 1 % of the size, for three quarters of the time.
// libdeflate matches better than zlib in less time; it writes whole
// streams, which DeflateJoin leaves open for the next strip.
std::optional<qint64> StripWorker::deflateScreen(const Plan &plan, qint64 length, bool last, const uchar *&kept)
{
    libdeflate_compressor *&compressor = plan.palette ? m_paletteCompressor : m_compressor;
    if (!compressor && !(compressor = libdeflate_alloc_compressor(plan.palette ? paletteLevel : screenLevel)))
        return std::nullopt;
    const qint64 filteredRow = plan.rowLength + 1;
    const auto bound = qint64(libdeflate_deflate_compress_bound(compressor, size_t(length)));
    m_deflated.resize(std::max(m_deflated.size(), size_t(bound + joinBytes)));
    std::optional<qint64> deflated;
    if (length / filteredRow >= 2 * samplePlaces) {
        kept = sampleFavoursUnfiltered(compressor, filteredRow, length) ? m_unfiltered.data() : m_filtered.data();
        deflated = qint64(libdeflate_deflate_compress(compressor, kept, size_t(length), m_deflated.data(), size_t(bound)));
    } else {
        // Too few rows to sample: both whole, the smaller kept.
        kept = m_filtered.data();
        deflated = qint64(
            libdeflate_deflate_compress(compressor, kept, size_t(length), m_deflated.data(), size_t(bound)));
        if (*deflated == 0)
            return std::nullopt;
        // Room for less than that only: the other comes out larger when it does not fit.
        m_trial.resize(std::max(m_trial.size(), size_t(*deflated)));
        if (const auto other = qint64(libdeflate_deflate_compress(compressor, m_unfiltered.data(), size_t(length),
                                                                  m_trial.data(), size_t(*deflated - 1)));
            other > 0) {
            std::memcpy(m_deflated.data(), m_trial.data(), size_t(other));
            deflated = other;
            kept = m_unfiltered.data();
        }
    }
    if (*deflated == 0)
        return std::nullopt;
    return last ? deflated : DeflateJoin::leaveOpen(m_deflated.data(), *deflated);
}

bool StripWorker::sampleFavoursUnfiltered(libdeflate_compressor *compressor, qint64 filteredRow, qint64 length)
{
    const qint64 rows = length / filteredRow;
    const qint64 rowsAtEach = std::max<qint64>(1, rows / sampleShare);
    const qint64 sample = samplePlaces * rowsAtEach * filteredRow;
    m_sample.resize(std::max(m_sample.size(), size_t(sample)));
    m_trial.resize(std::max(m_trial.size(), libdeflate_deflate_compress_bound(compressor, size_t(sample))));
    const auto deflatedSample = [&](const std::vector<uchar> &strip) {
        for (qint64 place = 0; place < samplePlaces; ++place) {
            const qint64 first = rows * (2 * place + 1) / (2 * samplePlaces) - rowsAtEach / 2;
            std::memcpy(m_sample.data() + place * rowsAtEach * filteredRow, strip.data() + first * filteredRow,
                        size_t(rowsAtEach * filteredRow));
        }
        return libdeflate_deflate_compress(compressor, m_sample.data(), size_t(sample), m_trial.data(), m_trial.size());
    };
    return deflatedSample(m_unfiltered) < deflatedSample(m_filtered);
}

// Photographs leave few zeros and few repeats worth their cost: zlib's
// run-length matching with its larger blocks packs them best of all that
// was measured (smaller than libdeflate at any level up to 9, and than
// zlib's level 7, which ImageMagick uses), and fast.
std::optional<qint64> StripWorker::deflateRuns(const uchar *data, qint64 length, bool last)
{
    if (!m_hasStream) {
        if (deflateInit2(&m_stream, 1, Z_DEFLATED, -15, 9, Z_RLE) != Z_OK)
            return std::nullopt;
        m_hasStream = true;
    } else if (deflateReset(&m_stream) != Z_OK) {
        return std::nullopt;
    }
    // The sync flush adds an empty stored block.
    const qint64 bound = qint64(deflateBound(&m_stream, uLong(length))) + 16;
    m_deflated.resize(std::max(m_deflated.size(), size_t(bound)));
    m_stream.next_in = const_cast<Bytef *>(data);
    m_stream.avail_in = uInt(length);
    m_stream.next_out = m_deflated.data();
    m_stream.avail_out = uInt(bound);
    const int result = deflate(&m_stream, last ? Z_FINISH : Z_SYNC_FLUSH);
    if (result != (last ? Z_STREAM_END : Z_OK) || m_stream.avail_in != 0)
        return std::nullopt;
    return bound - m_stream.avail_out;
}

void StripWorker::prepare()
{
    const qint64 filtered = stripBytes + 64 * 1024; // a strip of whole rows
    for (std::vector<uchar> *buffer : {&m_filtered, &m_unfiltered})
        buffer->resize(std::max(buffer->size(), size_t(filtered)));
    if (!m_compressor)
        m_compressor = libdeflate_alloc_compressor(screenLevel);
    if (m_compressor)
        m_deflated.resize(std::max(m_deflated.size(),
                                   libdeflate_deflate_compress_bound(m_compressor, size_t(filtered)) + size_t(joinBytes)));
}

void StripWorker::encode(const Plan &plan, Strip &strip, bool first, bool last)
{
    const qint64 filteredRow = plan.rowLength + 1;
    const auto length = size_t(plan.rowLength);
    strip.filteredLength = qint64(strip.endRow - strip.firstRow) * filteredRow;

    // Only ever grown: the next strip of the same size touches no new page.
    for (std::vector<uchar> *row : {&m_rowA, &m_rowB, &m_zeros})
        row->resize(std::max(row->size(), length));
    for (std::vector<uchar> *buffer : {&m_filtered, &m_unfiltered})
        buffer->resize(std::max(buffer->size(), size_t(strip.filteredLength)));

    filterRows(plan, strip.firstRow, strip.endRow);
    const uchar *kept = m_filtered.data();
    std::optional<qint64> deflated;
    if (zeroCount(m_filtered.data(), strip.filteredLength) * 2 >= strip.filteredLength)
        deflated = deflateScreen(plan, strip.filteredLength, last, kept);
    if (!deflated) {
        kept = m_filtered.data();
        deflated = deflateRuns(kept, strip.filteredLength, last);
    }
    if (!deflated)
        return;
    strip.adler = libdeflate_adler32(1, kept, size_t(strip.filteredLength));

    const qint64 headerBytes = first ? 2 : 0;
    const qint64 dataLength = headerBytes + *deflated + (last ? 4 : 0);
    strip.chunk = QByteArray(chunkHead + dataLength + chunkTail, Qt::Uninitialized);
    auto *base = reinterpret_cast<uchar *>(strip.chunk.data());
    putUint32(base, quint32(dataLength));
    std::memcpy(base + 4, "IDAT", 4);
    if (first) {
        base[chunkHead] = 0x78;     // deflate, 32 KiB window
        base[chunkHead + 1] = 0x9c; // default level; header check bits
    }
    std::memcpy(base + chunkHead + headerBytes, m_deflated.data(), size_t(*deflated));
    // The Adler-32 of the whole stream, written last, is not in this CRC yet.
    strip.crc = libdeflate_crc32(0, base + 4, size_t(4 + headerBytes + *deflated));
    strip.ok = true;
}

// Runs work(0) … work(count − 1) on the strip pool with the calling thread
// taking part. Whoever is free claims the next index, so the call finishes
// even when every pool thread is busy elsewhere, or the pool has stopped at
// quit; helpers that start late find nothing left and return at once.
void forEachIndex(int count, const std::function<void(int)> &work)
{
    struct Shared {
        std::atomic<int> next{0};
        QSemaphore finished;
    };
    const auto shared = std::make_shared<Shared>();
    // The strips cross between the threads through the pool and the semaphore
    // (ThreadHandOff: ThreadSanitizer cannot see them inside Qt).
    const auto claim = [shared, count, &work] {
        ThreadHandOff::acquire(shared.get());
        for (int i = shared->next++; i < count; i = shared->next++) {
            work(i);
            ThreadHandOff::release(shared.get());
            shared->finished.release();
        }
    };
    const int helpers = std::min(count - 1, WorkPools::pngStrips()->maxThreadCount());
    for (int h = 0; h < helpers; ++h)
        ThreadHandOff::submit(shared.get(), [&claim] { WorkPools::pngStrips()->start(claim); });
    claim();
    shared->finished.acquire(count);
    ThreadHandOff::acquire(shared.get());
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

// Translucent colours first, so the tRNS chunk that lists their alpha ends
// early; then from dark to light, so neighbouring indexes mostly are
// neighbouring shades, as the filters expect.
void sortForPalette(QList<QRgb> &colours)
{
    std::sort(colours.begin(), colours.end(), [](QRgb a, QRgb b) {
        return std::tuple(qAlpha(a) == 255, qGray(a), a) < std::tuple(qAlpha(b) == 255, qGray(b), b);
    });
}

// The picture's colours, in the order of its palette, when at most 256 and
// the picture is read as QRgb pixels. Counted band by band on every core;
// one band with too many stops the others. A picture with an alpha channel
// takes a palette only when some colour is translucent: its file keeps an
// alpha channel.
std::optional<QList<QRgb>> paletteColours(const Plan &plan)
{
    if (!plan.quads)
        return std::nullopt;
    const QImage &image = plan.image;
    const std::vector<Strip> bands = stripsOf(image.height(), qint64(image.width()) * 4);
    std::vector<ColourTable> tables(bands.size());
    std::atomic<bool> tooMany{false};
    forEachIndex(int(bands.size()), [&](int i) {
        const Strip &band = bands[size_t(i)];
        for (int y = band.firstRow; y < band.endRow && !tooMany; ++y)
            if (!tables[size_t(i)].insertPixels(reinterpret_cast<const QRgb *>(image.constScanLine(y)), image.width(),
                                                plan.setBits))
                tooMany = true;
    });
    if (tooMany)
        return std::nullopt;
    ColourTable all;
    for (const ColourTable &table : tables)
        for (const QRgb colour : table.colours())
            if (!all.insert(colour))
                return std::nullopt;
    QList<QRgb> colours = all.colours();
    if (image.hasAlphaChannel() && std::all_of(colours.begin(), colours.end(), [](QRgb c) { return qAlpha(c) == 255; }))
        return std::nullopt;
    sortForPalette(colours);
    return colours;
}

// The PLTE chunk and, when some colour is translucent, the tRNS chunk.
QByteArray paletteChunks(const Plan &plan, const QList<QRgb> &colours)
{
    const bool premultiplied = plan.image.format() == QImage::Format_ARGB32_Premultiplied;
    QByteArray rgb, alpha;
    for (const QRgb stored : colours) {
        const QRgb colour = premultiplied ? qUnpremultiply(stored) : stored;
        rgb.append(char(qRed(colour))).append(char(qGreen(colour))).append(char(qBlue(colour)));
        if (qAlpha(colour) != 255)
            alpha.append(char(qAlpha(colour)));
    }
    QByteArray chunks = chunk("PLTE", rgb);
    if (!alpha.isEmpty())
        chunks += chunk("tRNS", alpha);
    return chunks;
}

std::optional<QList<QByteArray>> encodeRows(const QImage &image)
{
    Plan plan = planFor(image);
    if (!plan.read) {
        std::optional<QByteArray> bytes = encodeWithQt(image);
        return bytes ? std::optional(QList<QByteArray>{std::move(*bytes)}) : std::nullopt;
    }
    const std::optional<QList<QRgb>> colours = paletteColours(plan);
    if (colours)
        plan = withPalette(plan, *colours);

    const int width = plan.image.width();
    const int height = plan.image.height();
    std::vector<Strip> strips = stripsOf(height, plan.rowLength + 1);
    const int count = int(strips.size());
    forEachIndex(count, [&](int i) {
        try {
            BorrowedWorker()->encode(plan, strips[size_t(i)], i == 0, i + 1 == count);
        } catch (const std::bad_alloc &) {
            strips[size_t(i)].ok = false;
        }
    });
    if (!std::all_of(strips.begin(), strips.end(), [](const Strip &s) { return s.ok; }))
        return std::nullopt;

    uLong adler = 1;
    for (const Strip &strip : strips)
        adler = adler32_combine(adler, strip.adler, z_off_t(strip.filteredLength));
    Strip &lastStrip = strips.back();
    auto *lastChunk = reinterpret_cast<uchar *>(lastStrip.chunk.data());
    const qsizetype trailer = lastStrip.chunk.size() - chunkTail;
    putUint32(lastChunk + trailer - 4, quint32(adler));
    lastStrip.crc = libdeflate_crc32(lastStrip.crc, lastChunk + trailer - 4, 4);

    QByteArray header(13, Qt::Uninitialized);
    auto *h = reinterpret_cast<uchar *>(header.data());
    putUint32(h, quint32(width));
    putUint32(h + 4, quint32(height));
    h[8] = plan.bitDepth;
    h[9] = plan.colorType;
    h[10] = h[11] = h[12] = 0; // deflate, adaptive filtering, no interlace
    QByteArray head(reinterpret_cast<const char *>(signature.data()), qsizetype(signature.size()));
    head += chunk("IHDR", header);
    if (const QByteArray icc = image.colorSpace().isValid() ? iccChunkData(image.colorSpace()) : QByteArray();
        !icc.isEmpty())
        head += chunk("iCCP", icc);
    if (colours)
        head += paletteChunks(plan, *colours);

    QList<QByteArray> pieces;
    pieces.reserve(count + 2);
    pieces << head;
    for (Strip &strip : strips) {
        putUint32(reinterpret_cast<uchar *>(strip.chunk.data()) + strip.chunk.size() - chunkTail, strip.crc);
        pieces << std::move(strip.chunk);
    }
    pieces << chunk("IEND", QByteArray());
    return pieces;
}

} // namespace

void prepare()
{
    // As many workers as strips run at once: the pool's threads and the
    // calling thread. Made on the pool, which starts its threads too.
    std::vector<std::unique_ptr<StripWorker>> workers(size_t(WorkPools::pngStrips()->maxThreadCount() + 1));
    for (std::unique_ptr<StripWorker> &worker : workers)
        worker = IdleWorkers::shared().take();
    forEachIndex(int(workers.size()), [&workers](int i) { workers[size_t(i)]->prepare(); });
    for (std::unique_ptr<StripWorker> &worker : workers)
        IdleWorkers::shared().putBack(std::move(worker));
}

void release()
{
    // Encodes running now keep theirs until they finish.
    IdleWorkers::shared().clear();
    MemoryArenas::releaseFreeMemory();
}

bool keepsMemory()
{
    return !IdleWorkers::shared().isEmpty();
}

std::optional<QList<QByteArray>> encodePieces(const QImage &image)
{
    if (image.isNull())
        return std::nullopt;
    try {
        return encodeRows(image);
    } catch (const std::bad_alloc &) {
        return std::nullopt; // too large for the memory at hand: not encoded, never half-written
    }
}

std::optional<QByteArray> encode(const QImage &image)
{
    std::optional<QList<QByteArray>> pieces = encodePieces(image);
    if (!pieces)
        return std::nullopt;
    try {
        qsizetype size = 0;
        for (const QByteArray &piece : std::as_const(*pieces))
            size += piece.size();
        QByteArray png;
        png.reserve(size);
        for (const QByteArray &piece : std::as_const(*pieces))
            png += piece;
        return png;
    } catch (const std::bad_alloc &) {
        return std::nullopt;
    }
}

} // namespace glimpsehold::PNGEncoder
