#pragma once

#include "models/ScreenshotRecord.h"
#include "platform/time/Clock.h"
#include "platform/settings/UserDefaults.h"
#include "services/capture/CaptureChooserPresenting.h"
#include "services/capture/CaptureContext.h"
#include "services/capture/CaptureIntake.h"
#include "services/capture/ScreenCaptureService.h"
#include "services/capture/SelectionOverlayPresenting.h"
#include "services/capture/SourceAppTracker.h"
#include "services/capture/WindowCandidates.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <functional>
#include <memory>

namespace glimpsehold {

/// Runs one capture at a time, from the chosen mode to a new Inbox record:
/// notes the application it comes from, lets the user pick the target (the
/// screen under the pointer, or a window or an area on the overlay), takes
/// the image, hands it to the library and announces the outcome with its
/// signals. Lives on the GUI thread for the life of the app.
class CaptureCoordinator : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isCapturing READ isCapturing NOTIFY isCapturingChanged)
public:
    /// What the coordinator works with; the desktop's are built in
    /// DesktopCapture, tests pass their own.
    struct Parts {
        std::unique_ptr<ScreenCaptureService> service;
        std::unique_ptr<SourceAppTracker> sourceTracker;
        std::unique_ptr<SelectionOverlayPresenting> overlay;
        std::unique_ptr<CaptureChooserPresenting> chooser;
        /// The windows a user can pick, front-most first, leaving out a process.
        std::function<QList<WindowCandidate>(qint32 excludingPID)> windowCandidates = &WindowCandidates::onScreen;
        /// The desktop's alert sound, for a capture asked while one runs.
        std::function<void()> beep;
        /// Shows a failure's message when nothing listens to failed().
        std::function<void(const QString &message)> showError;
        Clock *clock = &Clock::shared();
    };

    /// How long an entire-screen capture waits for the chooser to leave the screen.
    static constexpr Duration entireScreenPause = ScreenCaptureService::settlePause;

    /// Builds the coordinator and has the chooser start a capture of the
    /// chosen mode. `defaults` holds "didRequestScreenCapturePermission".
    CaptureCoordinator(CaptureIntake &library, UserDefaults &defaults, Parts parts, QObject *parent = nullptr);
    ~CaptureCoordinator() override;

    [[nodiscard]] bool isCapturing() const { return m_isCapturing; }
    [[nodiscard]] CaptureChooserPresenting &chooser() const { return *m_parts.chooser; }
    /// The capture service's screen-capture permission, for the notices and Settings.
    [[nodiscard]] bool hasPermission() const { return m_parts.service->hasPermission(); }
    bool requestPermission() { return m_parts.service->requestPermission(m_defaults); }
    /// Whether text is being read: the capture keeps no memory for the next one meanwhile.
    void setReadingText(bool reading) { m_parts.service->setReadingText(reading); }

    /// Starts a capture of `mode` and returns at once; while one runs, beeps
    /// instead.
    void capture(CaptureMode mode);

signals:
    void isCapturingChanged();
    /// The library took a capture.
    void captured(const glimpsehold::ScreenshotRecord &record, const glimpsehold::CaptureContext &context);
    /// A capture failed; while nothing listens, `showError` shows the message.
    void failed(const QString &message);
    /// Screen recording is denied, or missing after the one request.
    void permissionNeeded();

private:
    struct Target;

    /// One run, started by capture() with isCapturing already set; catches
    /// everything, since nobody awaits it.
    QCoro::Task<> run(CaptureMode mode);
    /// The run's steps; ends early, silently, when there is nothing to capture.
    QCoro::Task<> takeAndAdd(CaptureMode mode);
    /// Whether screen recording may go ahead, asking the system once.
    bool ensurePermission();
    QCoro::Task<std::optional<Target>> pickTarget(CaptureMode mode);
    void reportFailure(const QString &message, bool isPermission);
    void setIsCapturing(bool capturing);

    CaptureIntake &m_library;
    UserDefaults &m_defaults;
    Parts m_parts;
    bool m_isCapturing = false;
};

} // namespace glimpsehold
