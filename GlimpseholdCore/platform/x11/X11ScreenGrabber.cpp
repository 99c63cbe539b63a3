#include "platform/x11/X11ScreenGrabber.h"

#include "services/capture/ScreenCaptureService.h"

#include <xcb/shm.h>

#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace glimpsehold {

namespace {

// Keeps each GetImage reply of the fallback near 4 MB.
constexpr qsizetype stripBytes = 4 * 1024 * 1024;

// What the preparation asks the server to write into a new segment at once.
constexpr qsizetype preparationStripBytes = 1024 * 1024;

constexpr std::uint8_t badAccess = 10;

PlatformCaptureError failure(const X11Error &error, const char *what)
{
    // A server that hides the screen from us (an untrusted client under the
    // SECURITY extension) answers BadAccess: that is a refusal, not a fault.
    return {error.code() == badAccess,
            QString::fromLatin1(what) + u" failed (X error "_qs + QString::number(error.code()) + u")."_qs};
}

void copyRows(QImage &image, int firstRow, const std::uint8_t *data, qsizetype bytesPerLine, int rows)
{
    const qsizetype rowBytes = std::min<qsizetype>(bytesPerLine, image.bytesPerLine());
    for (int row = 0; row < rows; ++row)
        std::memcpy(image.scanLine(firstRow + row), data + row * bytesPerLine, size_t(rowBytes));
}

} // namespace

// Makes the pages of a new segment in one call where the kernel can (5.14 on):
// a fault for each of a 4K screen's 8,000 pages costs many times more, above
// all in a virtual machine.
void X11ScreenGrabber::populate(const Segment &segment)
{
#ifdef MADV_POPULATE_WRITE
    if (madvise(segment.memory, segment.size, MADV_POPULATE_WRITE) == 0)
        return;
#endif
    std::memset(segment.memory, 0, segment.size);
}

// Reads every cache line of a segment the server has just filled. The first
// read of what another process wrote costs several times the later ones
// (measured: a 4K encode took 70–100 ms instead of 40), so the preparation
// pays it rather than the first capture.
void X11ScreenGrabber::readThrough(const Segment &segment)
{
    constexpr std::size_t cacheLine = 64;
    const auto *bytes = static_cast<const unsigned char *>(segment.memory);
    unsigned sum = 0;
    for (std::size_t at = 0; at < segment.size; at += cacheLine)
        sum += bytes[at];
    asm volatile("" : : "r"(sum)); // the reads are the point: keep them
}

// Shared segments attached to the grabber's connection: the idle ones wait
// for the next grab, the others are images somebody holds.
struct X11ScreenGrabber::Segments {
    struct Lease {
        std::shared_ptr<Segments> segments;
        Segment segment;
    };

    explicit Segments(xcb_connection_t *connection) : connection(connection) {}

    // A new segment of `size` bytes attached to the server, or none.
    static std::optional<Segment> create(xcb_connection_t *connection, std::size_t size)
    {
        // Readable by our user only; the X server of a local session runs as
        // the user or as root.
        const int id = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
        if (id < 0)
            return std::nullopt;
        void *memory = shmat(id, nullptr, 0);
        if (memory == reinterpret_cast<void *>(-1)) {
            shmctl(id, IPC_RMID, nullptr);
            return std::nullopt;
        }
        const std::uint32_t segment = xcb_generate_id(connection);
        xcb_generic_error_t *error = xcb_request_check(connection, xcb_shm_attach_checked(connection, segment, id, 0));
        // Marked for removal now: it goes away with the last detach, even if we crash.
        shmctl(id, IPC_RMID, nullptr);
        if (error) {
            std::free(error);
            shmdt(memory);
            return std::nullopt;
        }
        return Segment{segment, memory, size};
    }

    // An idle segment of at least `size` bytes, taken out of the pool. The
    // segment is kept again when it comes back.
    std::optional<Segment> take(std::size_t size)
    {
        QMutexLocker locker(&lock);
        keepsIdle = true;
        if (!idle || idle->size < size)
            return std::nullopt;
        return std::exchange(idle, std::nullopt);
    }

    // Whether an idle segment of at least `size` bytes waits.
    bool keeps(std::size_t size)
    {
        QMutexLocker locker(&lock);
        return idle && idle->size >= size;
    }

    // A segment made for this pool.
    void add()
    {
        QMutexLocker locker(&lock);
        ++count;
    }

    // Keeps one idle segment, the larger one; frees the other.
    void giveBack(const Segment &segment)
    {
        QMutexLocker locker(&lock);
        if (connection && keepsIdle && (!idle || idle->size < segment.size)) {
            if (idle)
                release(*idle);
            idle = segment;
            return;
        }
        release(segment);
    }

    // Nothing is kept for later, until the next take().
    void releaseIdle()
    {
        QMutexLocker locker(&lock);
        keepsIdle = false;
        if (idle)
            release(*std::exchange(idle, std::nullopt));
    }

    // The grabber goes: nothing is kept for later.
    void close()
    {
        releaseIdle();
        QMutexLocker locker(&lock);
        connection = nullptr;
    }

    QMutex lock;
    xcb_connection_t *connection;
    std::optional<Segment> idle;
    bool keepsIdle = true;
    int count = 0; // kept or held by images

private:
    void release(const Segment &segment)
    {
        --count;
        if (connection) {
            xcb_shm_detach(connection, segment.id);
            xcb_flush(connection);
        }
        shmdt(segment.memory);
    }
};

X11ScreenGrabber::X11ScreenGrabber(bool useSharedMemory)
    : m_segments(std::make_shared<Segments>(nullptr))
{
    m_useSharedMemory = useSharedMemory && m_x.isOpen();
    if (!m_useSharedMemory)
        return;
    const xcb_query_extension_reply_t *extension = xcb_get_extension_data(m_x.get(), &xcb_shm_id);
    X11Reply<xcb_shm_query_version_reply_t> version(
        extension && extension->present
            ? xcb_shm_query_version_reply(m_x.get(), xcb_shm_query_version(m_x.get()), X11Error())
            : nullptr);
    m_useSharedMemory = version != nullptr;
    m_segments->connection = m_x.get();
}

X11ScreenGrabber::~X11ScreenGrabber()
{
    m_segments->close(); // before the connection closes; images out there keep their memory
}

QRect X11ScreenGrabber::rootGeometry()
{
    QMutexLocker locker(&m_lock);
    if (!m_x.isOpen())
        return {};
    X11Reply<xcb_get_geometry_reply_t> root(
        xcb_get_geometry_reply(m_x.get(), xcb_get_geometry(m_x.get(), m_x.root()), X11Error()));
    return root ? QRect(0, 0, root->width, root->height) : QRect();
}

QImage X11ScreenGrabber::grab(const QRect &rect)
{
    if (!m_x.isOpen())
        throw PlatformCaptureError(false, u"No X11 display is available."_qs);
    if (!rootGeometry().contains(rect) || rect.isEmpty())
        throw PlatformCaptureError(false, u"The area lies outside the screen."_qs);
    QMutexLocker locker(&m_lock);
    const QImage::Format format = imageFormat();
    if (format == QImage::Format_Invalid)
        throw PlatformCaptureError(false, u"The screen’s pixel format is not supported (depth "_qs
                                              + QString::number(m_x.screen()->root_depth) + u")."_qs);
    if (m_useSharedMemory) {
        QImage image = grabShared(rect, format);
        if (!image.isNull())
            return image;
    }
    return grabStrips(rect, format);
}

QImage::Format X11ScreenGrabber::imageFormat() const
{
    const xcb_setup_t *setup = xcb_get_setup(m_x.get());
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST || QSysInfo::ByteOrder != QSysInfo::LittleEndian)
        return QImage::Format_Invalid;
    const std::uint8_t depth = m_x.screen()->root_depth;
    int bitsPerPixel = 0;
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it)) {
        if (it.data->depth == depth)
            bitsPerPixel = it.data->bits_per_pixel;
    }
    const xcb_visualtype_t *visual = nullptr;
    for (auto d = xcb_screen_allowed_depths_iterator(m_x.screen()); d.rem && !visual; xcb_depth_next(&d)) {
        for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v)) {
            if (v.data->visual_id == m_x.screen()->root_visual)
                visual = v.data;
        }
    }
    if (!visual)
        return QImage::Format_Invalid;
    const auto masks = std::tuple(visual->red_mask, visual->green_mask, visual->blue_mask);
    if (bitsPerPixel == 32 && (depth == 24 || depth == 32) && masks == std::tuple(0xff0000u, 0xff00u, 0xffu))
        return QImage::Format_RGB32;
    if (bitsPerPixel == 32 && depth == 30 && masks == std::tuple(0x3ff00000u, 0xffc00u, 0x3ffu))
        return QImage::Format_RGB30;
    if (bitsPerPixel == 16 && depth == 16 && masks == std::tuple(0xf800u, 0x7e0u, 0x1fu))
        return QImage::Format_RGB16;
    return QImage::Format_Invalid;
}

void X11ScreenGrabber::prepare()
{
    const QRect root = rootGeometry();
    QMutexLocker locker(&m_lock);
    const QImage::Format format = m_x.isOpen() ? imageFormat() : QImage::Format_Invalid;
    if (!m_useSharedMemory || root.isEmpty() || format == QImage::Format_Invalid)
        return;
    const std::size_t size = sharedSize(root.size(), format);
    if (m_segments->keeps(size))
        return; // made ready before, or used since
    const std::optional<Segment> segment = segmentOf(size);
    if (!segment)
        return;
    // The pages are made here, on this thread: made by the server's first
    // writes, they would hold up its one thread, and with it the chooser that
    // is showing meanwhile, for as long (most of a second at 4K on a busy
    // machine). Then one grab, its pixels read once and thrown away, so the
    // server has them mapped too. Mapping them still costs the server most of
    // that time on a virtual machine (a few hundred milliseconds at 4K on a
    // busy one): the grab is read in strips of about a megabyte, each a
    // request of its own, so the server serves its other clients between
    // them (the chooser's paint, the keys the user presses).
    populate(*segment);
    const qsizetype bytesPerLine = qsizetype(size / std::size_t(root.height()));
    const int rowsPerStrip = int(std::clamp<qsizetype>(preparationStripBytes / bytesPerLine, 1, root.height()));
    bool read = true;
    for (int row = 0; row < root.height() && read; row += rowsPerStrip) {
        const int rows = std::min(rowsPerStrip, root.height() - row);
        const X11Reply<xcb_shm_get_image_reply_t> reply(xcb_shm_get_image_reply(
            m_x.get(),
            xcb_shm_get_image(m_x.get(), m_x.root(), 0, std::int16_t(row), std::uint16_t(root.width()),
                              std::uint16_t(rows), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, segment->id,
                              std::uint32_t(qsizetype(row) * bytesPerLine)),
            X11Error()));
        read = reply != nullptr;
    }
    if (read)
        readThrough(*segment);
    m_segments->giveBack(*segment);
}

void X11ScreenGrabber::releaseKept()
{
    m_segments->releaseIdle();
}

bool X11ScreenGrabber::keepsMemory() const
{
    return m_segments->keeps(0);
}

int X11ScreenGrabber::segmentCount() const
{
    QMutexLocker locker(&m_segments->lock);
    return m_segments->count;
}

std::size_t X11ScreenGrabber::sharedSize(const QSize &size, QImage::Format format) const
{
    // ZPixmap rows are padded to 32 bits, as QImage's are.
    const qsizetype bitsPerRow = qsizetype(size.width()) * QImage::toPixelFormat(format).bitsPerPixel();
    return std::size_t((bitsPerRow + 31) / 32 * 4) * std::size_t(size.height());
}

std::optional<X11ScreenGrabber::Segment> X11ScreenGrabber::segmentOf(std::size_t size)
{
    std::optional<Segment> segment = m_segments->take(size);
    if (!segment) {
        segment = Segments::create(m_x.get(), size);
        if (segment)
            m_segments->add();
    }
    if (!segment)
        m_useSharedMemory = false; // a remote server cannot attach; don't try again
    return segment;
}

QImage X11ScreenGrabber::grabShared(const QRect &rect, QImage::Format format)
{
    const std::size_t size = sharedSize(rect.size(), format);
    const qsizetype bytesPerLine = qsizetype(size / std::size_t(rect.height()));
    std::optional<Segment> segment = segmentOf(size);
    if (!segment)
        return {};
    X11Error error;
    X11Reply<xcb_shm_get_image_reply_t> reply(xcb_shm_get_image_reply(
        m_x.get(),
        xcb_shm_get_image(m_x.get(), m_x.root(), std::int16_t(rect.x()), std::int16_t(rect.y()),
                          std::uint16_t(rect.width()), std::uint16_t(rect.height()), ~0u,
                          XCB_IMAGE_FORMAT_Z_PIXMAP, segment->id, 0),
        error));
    if (!reply) {
        m_segments->giveBack(*segment);
        throw failure(error, "Reading the screen");
    }
    // The image is the segment: when its last copy goes, the segment goes
    // back to the pool, from whatever thread that happens on.
    auto *lease = new Segments::Lease{m_segments, *segment};
    return QImage(
        static_cast<uchar *>(segment->memory), rect.width(), rect.height(), bytesPerLine, format,
        [](void *info) {
            auto *lease = static_cast<Segments::Lease *>(info);
            lease->segments->giveBack(lease->segment);
            delete lease;
        },
        lease);
}

QImage X11ScreenGrabber::grabStrips(const QRect &rect, QImage::Format format)
{
    QImage image(rect.size(), format);
    if (image.isNull())
        throw PlatformCaptureError(false, u"There is not enough memory for the image."_qs);
    const int rowsPerStrip = int(std::max<qsizetype>(1, stripBytes / image.bytesPerLine()));
    QList<std::pair<int, xcb_get_image_cookie_t>> strips;
    for (int row = 0; row < rect.height(); row += rowsPerStrip) {
        const int rows = std::min(rowsPerStrip, rect.height() - row);
        strips.append({row, xcb_get_image(m_x.get(), XCB_IMAGE_FORMAT_Z_PIXMAP, m_x.root(), std::int16_t(rect.x()),
                                          std::int16_t(rect.y() + row), std::uint16_t(rect.width()),
                                          std::uint16_t(rows), ~0u)});
    }
    std::optional<PlatformCaptureError> firstFailure;
    for (const auto &[row, cookie] : strips) {
        X11Error error;
        X11Reply<xcb_get_image_reply_t> reply(xcb_get_image_reply(m_x.get(), cookie, error));
        if (!reply) {
            if (!firstFailure)
                firstFailure = failure(error, "Reading the screen");
            continue; // every reply is still taken, so none is left behind
        }
        const int rows = std::min(rowsPerStrip, rect.height() - row);
        const qsizetype bytesPerLine = xcb_get_image_data_length(reply.get()) / rows;
        copyRows(image, row, xcb_get_image_data(reply.get()), bytesPerLine, rows);
    }
    if (firstFailure)
        throw *firstFailure;
    return image;
}

} // namespace glimpsehold
