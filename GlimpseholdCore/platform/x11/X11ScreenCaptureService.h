#pragma once

#include "platform/time/Clock.h"
#include "platform/x11/X11CaptureExclusion.h"
#include "platform/x11/X11ScreenGrabber.h"
#include "services/capture/ScreenCaptureService.h"

#include <QObject>

#include <memory>

namespace glimpsehold {

/// Captures on an X11 desktop: displays and areas from the root window in
/// native pixels; a window from its frame rectangle on the root (what the
/// user sees of it, title bar included, shadow left out).
class X11ScreenCaptureService final : public ScreenCaptureService {
public:
    struct Options {
        bool useSharedMemory = true;
        Clock *clock = &Clock::shared();
        /// The screen reader; a new one when none is given.
        std::shared_ptr<X11ScreenGrabber> grabber = nullptr;
    };

    X11ScreenCaptureService() : X11ScreenCaptureService(Options{}) {}
    explicit X11ScreenCaptureService(Options options);

    /// Unmaps every window of this process that shows (X11CaptureExclusion).
    [[nodiscard]] ScreenClearance clearScreen() override;

    /// Runs on the GUI thread except for reading the pixels, which a worker
    /// thread does while the app goes on.
    ~X11ScreenCaptureService() override;
    X11ScreenCaptureService(const X11ScreenCaptureService &) = delete;
    X11ScreenCaptureService &operator=(const X11ScreenCaptureService &) = delete;

    /// How long the grab's shared memory and the encoder's state (about
    /// 55 MB at 4K) are kept after a grab or prepare(): captures come in
    /// bursts. A fresh segment costs the X server the mapping of its pages,
    /// a few hundred milliseconds at 4K on a busy virtual machine, and a
    /// capture made ready meanwhile waits for it. While text is read nothing
    /// is kept (the reading's peak is the app's): what a capture made ready
    /// goes as soon as it is done with it, and when the reading ends within
    /// this time it is made ready again for the rest of it.
    static constexpr Duration keepAfterGrab = std::chrono::seconds(15);
    /// When the memory for the first capture is made ready after start-up:
    /// after the launch. A large library on a busy machine paints its window
    /// only after a second or two and its thumbnails for a second more, and
    /// the preparation's grab of the whole screen holds up the X server's one
    /// thread (for most of a second at 4K on a busy machine) and with it every
    /// paint and answer of the app. A shortcut pressed sooner prepares while
    /// its chooser shows.
    static constexpr Duration prepareAfterStart = std::chrono::seconds(5);

    [[nodiscard]] QCoro::Task<QImage> capture(CaptureTarget target) override;
    /// Makes the grab's shared memory and the PNG encoder ready on worker threads.
    void prepare() override;
    /// While text is read, gives back the encoder's state now.
    void captureFinished() override;
    /// While text is read, keeps nothing for the next capture; once no text
    /// has been read for readingSettled, makes ready again what a capture of
    /// the last keepAfterGrab used.
    void setReadingText(bool reading) override;
    /// A reading that ends is often followed by another at once (a capture
    /// that came meanwhile): the memory is made again only after this pause.
    static constexpr Duration readingSettled = std::chrono::seconds(1);
    /// The whole root window, read the same way.
    [[nodiscard]] QCoro::Task<ScreenSnapshot> snapshot() override;
    /// The target's rectangle, as capture() finds it now, cut from the snapshot.
    [[nodiscard]] QCoro::Task<QImage> crop(CaptureTarget target, ScreenSnapshot snapshot) override;

    /// The native rectangle a target covers on the root window. Throws
    /// captureTargetUnavailable for a display, window or area that is gone.
    [[nodiscard]] QRect sourceRect(const CaptureTarget &target);

private:
    /// The root's rectangle; throws captureFailed without an X server.
    [[nodiscard]] QRect rootGeometry();
    /// Reads `source` off the GUI thread while the app's own windows are off
    /// the screen and the screen beneath has settled.
    [[nodiscard]] QCoro::Task<QImage> grabWithoutOwnWindows(QRect source);
    /// Keeps the grab's memory for keepAfterGrab from now, then gives it back.
    void keepForAWhile();
    void releaseKept();

    std::shared_ptr<X11ScreenGrabber> m_grabber;
    X11CaptureExclusion m_exclusion;
    Clock *m_clock;
    std::optional<Clock::TimerId> m_release; // set while memory may be kept
    std::optional<Clock::TimerId> m_prepareAgain;
    bool m_readingText = false;
    std::optional<Clock::TimerId> m_firstPreparation;
    QObject m_workOwner; // of the grabs awaited: a service that is gone resumes none
};

} // namespace glimpsehold
