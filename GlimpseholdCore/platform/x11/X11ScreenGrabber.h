#pragma once

#include "platform/x11/X11Connection.h"

#include <QImage>
#include <QMutex>
#include <QRect>

#include <memory>

namespace glimpsehold {

/// Reads pixels of the root window. Through MIT-SHM the server writes straight
/// into a shared segment, and the image handed out is that segment itself: no
/// copy, and once the image is released the segment, its pages already in
/// memory, serves the next grab (a 5K screen in milliseconds, where a plain
/// GetImage reply takes most of a second). Without SHM (a remote display)
/// through GetImage in pipelined strips of rows, so no single reply grows
/// huge. One grab at a time; any thread; images may outlive the grabber.
class X11ScreenGrabber {
public:
    /// `useSharedMemory` false forces the strips, as on a remote display.
    explicit X11ScreenGrabber(bool useSharedMemory = true);
    ~X11ScreenGrabber();
    X11ScreenGrabber(const X11ScreenGrabber &) = delete;
    X11ScreenGrabber &operator=(const X11ScreenGrabber &) = delete;

    /// The pixels of `rect` in root coordinates (native pixels), which must
    /// lie inside the root window. Throws PlatformCaptureError.
    [[nodiscard]] QImage grab(const QRect &rect);
    /// The root window's current size, as a rectangle at (0, 0); empty
    /// without an X server.
    [[nodiscard]] QRect rootGeometry();
    /// Whether grabs go through shared memory (false after SHM failed once).
    [[nodiscard]] bool usesSharedMemory() const { return m_useSharedMemory; }

    /// Makes the shared segment for a grab of the whole root ready, its pages
    /// in memory, so the next grab need not (a fresh 4K segment costs more
    /// than the grab itself). A grab meanwhile waits for it. Slow: call it
    /// off the GUI thread.
    void prepare();
    /// Frees the segment kept for the next grab, and the one in use as soon
    /// as its image is released, until the next grab or prepare() keeps one again.
    void releaseKept();
    /// Whether a segment waits for the next grab.
    [[nodiscard]] bool keepsMemory() const;
    /// How many segments exist: kept for the next grab or held by images.
    [[nodiscard]] int segmentCount() const;

private:
    struct Segments;
    struct Segment {
        std::uint32_t id; // the server's name for it
        void *memory;
        std::size_t size;
    };

    /// Makes every page of a new segment on this side.
    static void populate(const Segment &segment);
    /// Reads a segment the server has filled, so the first capture need not.
    static void readThrough(const Segment &segment);
    QImage grabShared(const QRect &rect, QImage::Format format);
    /// An idle segment of at least `size` bytes, or a new one; none when the
    /// server cannot attach one.
    std::optional<Segment> segmentOf(std::size_t size);
    [[nodiscard]] std::size_t sharedSize(const QSize &size, QImage::Format format) const;
    QImage grabStrips(const QRect &rect, QImage::Format format);
    QImage::Format imageFormat() const;

    QMutex m_lock;
    X11Connection m_x;
    bool m_useSharedMemory;
    std::shared_ptr<Segments> m_segments; // shared with the images that use them
};

} // namespace glimpsehold
