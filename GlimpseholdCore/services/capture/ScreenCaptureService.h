#pragma once

#include "models/GlimpseholdError.h"
#include "platform/time/Clock.h"
#include "platform/settings/UserDefaults.h"
#include "services/capture/CaptureTarget.h"
#include "services/capture/ScreenClearance.h"
#include "services/capture/ScreenSnapshot.h"

#include <QCoro/QCoroTask>
#include <QImage>
#include <QRect>

#include <exception>
#include <memory>
#include <optional>

namespace glimpsehold {

/// A failure reported by the platform's capture machinery, before it becomes
/// the error the user reads.
struct PlatformCaptureError : std::exception {
    PlatformCaptureError(bool userDeclined, QString reason)
        : userDeclined(userDeclined), reason(std::move(reason)), m_what(this->reason.toUtf8())
    {
    }
    const char *what() const noexcept override { return m_what.constData(); }

    bool userDeclined; // the system refused to show the screen to us
    QString reason;    // the platform's own words

private:
    QByteArray m_what;
};

/// Still images of a display, a window or an area, and the screen-capture
/// permission. The coordinator keeps one implementation (X11ScreenCaptureService
/// on an X11 desktop; tests substitute their own).
class ScreenCaptureService {
public:
    /// How long the programs beneath the app's own windows (the chooser, a
    /// menu, the library window) get to repaint once those left the screen,
    /// before the screen is read.
    static constexpr Duration settlePause = std::chrono::milliseconds(200);

    /// The desktop's own service (X11), made where the X headers may be seen.
    [[nodiscard]] static std::unique_ptr<ScreenCaptureService> system();

    virtual ~ScreenCaptureService() = default;

    /// Takes the app's own windows off the screen as a capture starts, so the
    /// screen beneath has repainted by the time it is read; they come back
    /// when the clearance ends. Captures leave them out in any case. None to
    /// take off by default; a service that wraps another passes this on.
    [[nodiscard]] virtual ScreenClearance clearScreen() { return {}; }

    /// Whether screen capture is allowed, without asking. An X11 session never
    /// asks: any client may read the screen.
    [[nodiscard]] virtual bool hasPermission() const { return true; }
    /// True when access is granted; otherwise asks the system once in the life
    /// of the "didRequestScreenCapturePermission" key of `defaults`.
    virtual bool requestPermission(UserDefaults &defaults);

    /// One image of the target at full pixel resolution, without the pointer
    /// and without the app's own panels. Throws GlimpseholdError:
    /// captureTargetUnavailable, screenRecordingDenied or captureFailed.
    [[nodiscard]] virtual QCoro::Task<QImage> capture(CaptureTarget target) = 0;
    /// A capture is coming: make ready, off the GUI thread, what the first
    /// grab would otherwise wait for. Returns at once.
    virtual void prepare() {}
    /// The run that prepare() was for has ended, its image stored or given
    /// up. Nothing by default.
    virtual void captureFinished() {}
    /// Text is being read (true) or no longer (false). A reading's peak is
    /// the app's, so what a capture keeps for the next one goes meanwhile.
    /// Nothing by default.
    virtual void setReadingText(bool reading) { (void)reading; }

    /// Every screen as it shows now, without the app's own panels: what the
    /// selection overlay shows while the user picks. Empty when the service
    /// has none to offer.
    [[nodiscard]] virtual QCoro::Task<ScreenSnapshot> snapshot();
    /// The target as `snapshot` shows it; a fresh capture() when the snapshot
    /// is empty. Throws as capture() does.
    [[nodiscard]] virtual QCoro::Task<QImage> crop(CaptureTarget target, ScreenSnapshot snapshot);

    /// The pixels of an area capture relative to its display's top-left
    /// pixel: the area moved into the display, cut to it and grown outwards to
    /// whole pixels at `scale`; none when nothing of it is left.
    [[nodiscard]] static std::optional<QRect> areaPixels(const QRectF &area, const QRectF &displayBounds,
                                                         qreal scale);

    /// The error the user reads for a platform failure: denied when the system
    /// refused, or whenever the permission is missing; otherwise captureFailed
    /// with the platform's words.
    [[nodiscard]] static GlimpseholdError translate(const PlatformCaptureError &failure, bool hasPermission);
};

} // namespace glimpsehold
