#pragma once

#include "platform/X11Connection.h"

#include <QImage>
#include <QMutex>
#include <QRect>

namespace glimpsehold {

/// Reads pixels of the root window. Through MIT-SHM the server writes straight
/// into a shared segment that is kept and reused (a 5K screen in a few
/// milliseconds, where a plain GetImage reply takes most of a second); without
/// SHM (a remote display) through GetImage in pipelined strips of rows, so no
/// single reply grows huge. One grab at a time; any thread.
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

private:
    QImage grabShared(const QRect &rect, QImage::Format format);
    QImage grabStrips(const QRect &rect, QImage::Format format);
    bool ensureSegment(std::size_t size);
    void releaseSegment();
    QImage::Format imageFormat() const;

    QMutex m_lock;
    X11Connection m_x;
    bool m_useSharedMemory;
    std::uint32_t m_segment = 0; // the server's name for it; 0 when none is attached
    void *m_memory = nullptr;
    std::size_t m_size = 0;
};

} // namespace glimpsehold
