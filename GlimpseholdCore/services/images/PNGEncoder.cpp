#include "services/images/PNGEncoder.h"

#include "platform/MemoryArenas.h"
#include "platform/ThreadHandOff.h"
#include "services/app/WorkPools.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageWriter>
#include <QMutex>
#include <QSemaphore>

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
// Large enough to keep every core busy and the per-strip cost (a primed
// dictionary, the strategy's choice) small next to the strip itself.
constexpr qint64 stripBytes = 1024 * 1024;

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

// How far the filtered row would be from all zeros: its residues as signed
// bytes, summed. Near-zero residues are what deflate packs best.
quint32 residueSum(Filter filter, const uchar *cur, const uchar *prev, int length, int bpp)
{
    quint32 sum = 0;
    residues(filter, cur, prev, length, bpp, [&sum](int, uchar r) { sum += std::min<uchar>(r, uchar(-r)); });
    return sum;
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
    putUint32(at + 8 + data.size(), quint32(crc32(0, at + 4, uInt(4 + data.size()))));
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
    uLong crc = 0;        // of the chunk's type and data, trailer space excluded
    qint64 filteredLength = 0;
    bool ok = false;
};

constexpr int chunkHead = 8;
constexpr int chunkTail = 4;

// A worker's deflate state and buffers, kept between strips and between
// images: a fresh deflate state and fresh megabyte buffers for every strip
// cost more in page faults than the filtering. Kept by the encoder, not by
// a thread, so release() gives them all back at once.
class StripWorker {
public:
    StripWorker() = default;
    StripWorker(const StripWorker &) = delete;
    StripWorker &operator=(const StripWorker &) = delete;
    ~StripWorker()
    {
        if (m_hasStream)
            deflateEnd(&m_stream);
    }

    /// The release() that had last run when this worker was taken out.
    quint64 takenAfterRelease = 0;

    void encode(const Plan &plan, int rowLength, Strip &strip, bool first, bool last);
    /// The deflate state and the buffers of a strip of a screen, made and touched now.
    void prepare();

private:
    // Filters rows [from, to) into m_filtered, each with the filter that
    // leaves the smallest residues.
    void filterRows(const Plan &plan, int rowLength, int from, int to);
    bool resetStream(bool mostlyFlat);

    z_stream m_stream{};
    bool m_hasStream = false;
    std::vector<uchar> m_rowA, m_rowB, m_zeros, m_filtered, m_deflated;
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

void StripWorker::filterRows(const Plan &plan, int rowLength, int from, int to)
{
    const QImage &image = plan.image;
    const int width = image.width();
    const qint64 filteredRow = rowLength + 1;
    const uchar *prev = from > 0 ? plan.read(image.constScanLine(from - 1), m_rowB.data(), width) : m_zeros.data();
    bool useA = true;
    qint64 at = 0;
    for (int y = from; y < to; ++y) {
        const uchar *cur = plan.read(image.constScanLine(y), (useA ? m_rowA : m_rowB).data(), width);
        useA = !useA;
        Filter best = none;
        quint32 bestSum = UINT32_MAX;
        for (uchar f = none; f <= paeth; ++f) {
            const quint32 sum = residueSum(Filter(f), cur, prev, rowLength, plan.channels);
            if (sum < bestSum) {
                bestSum = sum;
                best = Filter(f);
            }
        }
        filterRow(best, cur, prev, m_filtered.data() + at, rowLength, plan.channels);
        at += filteredRow;
        prev = cur;
    }
}

// Screens of windows and text leave mostly zero residues, with long repeats
// that lazy matching finds: about 15 % smaller than zlib's fastest level.
// Their longest repeats are runs of zeros, found at once, so a match of the
// greatest length ends the search and few earlier places are tried (smaller
// and faster than level 6 as it stands). Photographs leave few zeros and few
// repeats worth their cost: run-length matching packs them better than any
// level, and several times faster.
bool StripWorker::resetStream(bool mostlyFlat)
{
    const int level = mostlyFlat ? 6 : 1;
    const int strategy = mostlyFlat ? Z_DEFAULT_STRATEGY : Z_RLE;
    if (!m_hasStream) {
        if (deflateInit2(&m_stream, level, Z_DEFLATED, -15, 8, strategy) != Z_OK)
            return false;
        m_hasStream = true;
    } else if (deflateReset(&m_stream) != Z_OK || deflateParams(&m_stream, level, strategy) != Z_OK) {
        return false;
    }
    // good match, lazy match, greatest length, chain
    return !mostlyFlat || deflateTune(&m_stream, 4, 16, 258, 8) == Z_OK;
}

void StripWorker::prepare()
{
    if (!resetStream(true))
        return;
    const qint64 filtered = stripBytes + deflateWindow + 64 * 1024; // a strip of whole rows and its dictionary
    m_filtered.resize(std::max(m_filtered.size(), size_t(filtered)));
    m_deflated.resize(std::max(m_deflated.size(), size_t(deflateBound(&m_stream, uLong(filtered)) + 64)));
}

void StripWorker::encode(const Plan &plan, int rowLength, Strip &strip, bool first, bool last)
{
    const qint64 filteredRow = rowLength + 1;
    const auto length = static_cast<size_t>(rowLength);
    // The rows just above the strip, filtered again, prime the window so a
    // strip starts as if it followed its neighbour in one stream.
    const int dictionaryRows = first ? 0 : int(std::min<qint64>(strip.firstRow, (deflateWindow + filteredRow - 1) / filteredRow));
    const int startRow = strip.firstRow - dictionaryRows;
    strip.filteredLength = qint64(strip.endRow - strip.firstRow) * filteredRow;
    const qint64 dictionaryLength = qint64(dictionaryRows) * filteredRow;

    // Only ever grown: the next strip of the same size touches no new page.
    for (std::vector<uchar> *row : {&m_rowA, &m_rowB, &m_zeros})
        row->resize(std::max(row->size(), length));
    m_filtered.resize(std::max(m_filtered.size(), size_t(dictionaryLength + strip.filteredLength)));

    filterRows(plan, rowLength, startRow, strip.endRow);
    const uchar *data = m_filtered.data() + dictionaryLength;
    strip.adler = adler32_z(1, data, size_t(strip.filteredLength));
    const bool mostlyFlat = zeroCount(data, strip.filteredLength) * 10 >= strip.filteredLength * 9;
    if (!resetStream(mostlyFlat))
        return;
    if (dictionaryRows > 0) {
        const qint64 window = std::min<qint64>(dictionaryLength, deflateWindow);
        if (deflateSetDictionary(&m_stream, data - window, uInt(window)) != Z_OK)
            return;
    }

    const qint64 headerBytes = first ? 2 : 0;
    const qint64 bound = qint64(deflateBound(&m_stream, uLong(strip.filteredLength))) + 64;
    m_deflated.resize(std::max(m_deflated.size(), size_t(bound)));
    m_stream.next_in = const_cast<Bytef *>(data);
    m_stream.avail_in = uInt(strip.filteredLength);
    m_stream.next_out = m_deflated.data();
    m_stream.avail_out = uInt(bound);
    const int result = deflate(&m_stream, last ? Z_FINISH : Z_SYNC_FLUSH);
    if (result != (last ? Z_STREAM_END : Z_OK) || m_stream.avail_in != 0)
        return;
    const qint64 deflated = bound - m_stream.avail_out;

    const qint64 dataLength = headerBytes + deflated + (last ? 4 : 0);
    strip.chunk = QByteArray(chunkHead + dataLength + chunkTail, Qt::Uninitialized);
    auto *base = reinterpret_cast<uchar *>(strip.chunk.data());
    putUint32(base, quint32(dataLength));
    std::memcpy(base + 4, "IDAT", 4);
    if (first) {
        base[chunkHead] = 0x78;     // deflate, 32 KiB window
        base[chunkHead + 1] = 0x9c; // default level; header check bits
    }
    std::memcpy(base + chunkHead + headerBytes, m_deflated.data(), size_t(deflated));
    // The Adler-32 of the whole stream, written last, is not in this CRC yet.
    strip.crc = crc32_z(0, base + 4, size_t(4 + headerBytes + deflated));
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

std::optional<QList<QByteArray>> encodeRows(const QImage &image)
{
    const Plan plan = planFor(image);
    if (!plan.read) {
        std::optional<QByteArray> bytes = encodeWithQt(image);
        return bytes ? std::optional(QList<QByteArray>{std::move(*bytes)}) : std::nullopt;
    }

    const int width = plan.image.width();
    const int height = plan.image.height();
    const int rowLength = width * plan.channels;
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
            BorrowedWorker()->encode(plan, rowLength, strips[size_t(i)], i == 0, i + 1 == count);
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
    lastStrip.crc = crc32(lastStrip.crc, lastChunk + trailer - 4, 4);

    QByteArray header(13, Qt::Uninitialized);
    auto *h = reinterpret_cast<uchar *>(header.data());
    putUint32(h, quint32(width));
    putUint32(h + 4, quint32(height));
    h[8] = 8;               // bits a channel
    h[9] = plan.colorType;
    h[10] = h[11] = h[12] = 0; // deflate, adaptive filtering, no interlace
    QByteArray head(reinterpret_cast<const char *>(signature.data()), qsizetype(signature.size()));
    head += chunk("IHDR", header);
    if (const QByteArray icc = image.colorSpace().isValid() ? iccChunkData(image.colorSpace()) : QByteArray();
        !icc.isEmpty())
        head += chunk("iCCP", icc);

    QList<QByteArray> pieces;
    pieces.reserve(count + 2);
    pieces << head;
    for (Strip &strip : strips) {
        putUint32(reinterpret_cast<uchar *>(strip.chunk.data()) + strip.chunk.size() - chunkTail, quint32(strip.crc));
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
