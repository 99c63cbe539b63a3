/*
 * Copies a rectangle of the root window into a QImage. grab() checks the rectangle and the pixel
 * layout, then tries the shared segment and falls back to strips when none can be attached. The
 * pixels are copied as they are, so only layouts that match a QImage format bit for bit are
 * accepted. The lock guards the connection's use during a grab and the segment, which stays
 * attached between grabs and is replaced only by a larger one.
 */
#include "platform/X11ScreenGrabber.h"

#include "services/ScreenCaptureService.h"

#include <xcb/shm.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstring>

namespace glimpsehold {

namespace {

// Keeps each GetImage reply of the fallback near 4 MB.
constexpr qsizetype stripBytes = 4 * 1024 * 1024;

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
    // The shorter of the two strides is copied, so differing row padding overruns neither buffer.
    const qsizetype rowBytes = std::min<qsizetype>(bytesPerLine, image.bytesPerLine());
    for (int row = 0; row < rows; ++row)
        std::memcpy(image.scanLine(firstRow + row), data + row * bytesPerLine, size_t(rowBytes));
}

} // namespace

X11ScreenGrabber::X11ScreenGrabber(bool useSharedMemory)
{
    m_useSharedMemory = useSharedMemory && m_x.isOpen();
    if (!m_useSharedMemory)
        return;
    const xcb_query_extension_reply_t *extension = xcb_get_extension_data(m_x.get(), &xcb_shm_id);
    // The version is asked for only when the extension is present, because xcb shuts down a
    // connection that sends a request of an unsupported extension.
    X11Reply<xcb_shm_query_version_reply_t> version(
        extension && extension->present
            ? xcb_shm_query_version_reply(m_x.get(), xcb_shm_query_version(m_x.get()), X11Error())
            : nullptr);
    m_useSharedMemory = version != nullptr;
}

X11ScreenGrabber::~X11ScreenGrabber()
{
    // The members outlive this body, so the connection is still there to carry the detach.
    releaseSegment();
}

QRect X11ScreenGrabber::rootGeometry()
{
    QMutexLocker locker(&m_lock);
    if (!m_x.isOpen())
        return {};
    // The size is asked for on each call, so a changed screen resolution is seen by the next grab.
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
    // Taken only after rootGeometry() has returned: that method locks the same mutex, which is not
    // recursive, so locking earlier would deadlock.
    QMutexLocker locker(&m_lock);
    const QImage::Format format = imageFormat();
    if (format == QImage::Format_Invalid)
        throw PlatformCaptureError(false, u"The screen’s pixel format is not supported (depth "_qs
                                              + QString::number(m_x.screen()->root_depth) + u")."_qs);
    if (m_useSharedMemory) {
        // A null image means only that no segment could be attached. A failed read throws instead
        // and does not reach the strips.
        QImage image = grabShared(rect, format);
        if (!image.isNull())
            return image;
    }
    return grabStrips(rect, format);
}

QImage::Format X11ScreenGrabber::imageFormat() const
{
    const xcb_setup_t *setup = xcb_get_setup(m_x.get());
    // Rows are copied without swapping bytes, so the server's images and this machine must both be
    // little-endian.
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST || QSysInfo::ByteOrder != QSysInfo::LittleEndian)
        return QImage::Format_Invalid;
    const std::uint8_t depth = m_x.screen()->root_depth;
    int bitsPerPixel = 0;
    // The depth alone does not give the storage size: pixels of depth 24 may take 24 or 32 bits.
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
    // Size, depth and colour masks must all agree. For example, 16 bits with red 0xf800, green
    // 0x7e0 and blue 0x1f is the 5-6-5 layout of Format_RGB16.
    const auto masks = std::tuple(visual->red_mask, visual->green_mask, visual->blue_mask);
    if (bitsPerPixel == 32 && (depth == 24 || depth == 32) && masks == std::tuple(0xff0000u, 0xff00u, 0xffu))
        return QImage::Format_RGB32;
    if (bitsPerPixel == 32 && depth == 30 && masks == std::tuple(0x3ff00000u, 0xffc00u, 0x3ffu))
        return QImage::Format_RGB30;
    if (bitsPerPixel == 16 && depth == 16 && masks == std::tuple(0xf800u, 0x7e0u, 0x1fu))
        return QImage::Format_RGB16;
    return QImage::Format_Invalid;
}

bool X11ScreenGrabber::ensureSegment(std::size_t size)
{
    // A segment that is large enough is reused. At 32 bits per pixel, a 1920×1080 grab needs
    // 8,294,400 bytes, and a later 800×600 one fits with its 1,920,000.
    if (m_segment != 0 && m_size >= size)
        return true;
    releaseSegment();
    // Readable by our user only; the X server of a local session runs as the
    // user or as root.
    const int id = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    if (id < 0)
        return false;
    void *memory = shmat(id, nullptr, 0);
    // shmat() reports failure as -1, not as null. The id is removed here because the segment would
    // otherwise outlast the process.
    if (memory == reinterpret_cast<void *>(-1)) {
        shmctl(id, IPC_RMID, nullptr);
        return false;
    }
    const std::uint32_t segment = xcb_generate_id(m_x.get());
    // The checked request waits for the server's answer, so a refusal is known here and the id is
    // marked for removal only after the server has tried to attach.
    xcb_generic_error_t *error = xcb_request_check(m_x.get(), xcb_shm_attach_checked(m_x.get(), segment, id, 0));
    // Marked for removal now: it goes away with the last detach, even if we crash.
    shmctl(id, IPC_RMID, nullptr);
    if (error) {
        std::free(error);
        shmdt(memory);
        return false;
    }
    // The fields are set only once both sides are attached, so a nonzero m_segment means that
    // m_memory and m_size are valid too.
    m_segment = segment;
    m_memory = memory;
    m_size = size;
    return true;
}

void X11ScreenGrabber::releaseSegment()
{
    if (m_segment == 0)
        return;
    // The flush sends the detach at once; while it sat in the output buffer, the server would keep
    // the memory alive.
    xcb_shm_detach(m_x.get(), m_segment);
    xcb_flush(m_x.get());
    shmdt(m_memory);
    m_segment = 0;
    m_memory = nullptr;
    m_size = 0;
}

QImage X11ScreenGrabber::grabShared(const QRect &rect, QImage::Format format)
{
    QImage image(rect.size(), format);
    if (image.isNull())
        throw PlatformCaptureError(false, u"There is not enough memory for the image."_qs);
    const qsizetype bytesPerLine = image.bytesPerLine(); // 32-bit aligned like a ZPixmap row
    if (!ensureSegment(std::size_t(bytesPerLine) * std::size_t(rect.height()))) {
        m_useSharedMemory = false; // a remote server cannot attach; don't try again
        return {};
    }
    X11Error error;
    X11Reply<xcb_shm_get_image_reply_t> reply(xcb_shm_get_image_reply(
        m_x.get(),
        xcb_shm_get_image(m_x.get(), m_x.root(), std::int16_t(rect.x()), std::int16_t(rect.y()),
                          std::uint16_t(rect.width()), std::uint16_t(rect.height()), ~0u,
                          XCB_IMAGE_FORMAT_Z_PIXMAP, m_segment, 0),
        error));
    if (!reply)
        throw failure(error, "Reading the screen");
    // The reply arrives after the server has filled the segment, so the memory is read only now.
    // Copying it out lets the next grab overwrite the segment.
    copyRows(image, 0, static_cast<const std::uint8_t *>(m_memory), bytesPerLine, rect.height());
    return image;
}

QImage X11ScreenGrabber::grabStrips(const QRect &rect, QImage::Format format)
{
    QImage image(rect.size(), format);
    if (image.isNull())
        throw PlatformCaptureError(false, u"There is not enough memory for the image."_qs);
    // A 3840-pixel row at 32 bits takes 15,360 bytes, which gives 273 rows a strip; 2160 rows make
    // seven full strips and one of 249. The minimum of 1 keeps the loop advancing when a single
    // row exceeds the limit.
    const int rowsPerStrip = int(std::max<qsizetype>(1, stripBytes / image.bytesPerLine()));
    // Every strip is requested before any reply is read, so the strips don't each wait for a round
    // trip.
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
        // The stride is derived from the reply's own length, so the server's row padding need not
        // equal the QImage's.
        const qsizetype bytesPerLine = xcb_get_image_data_length(reply.get()) / rows;
        copyRows(image, row, xcb_get_image_data(reply.get()), bytesPerLine, rows);
    }
    if (firstFailure)
        throw *firstFailure;
    return image;
}

} // namespace glimpsehold
