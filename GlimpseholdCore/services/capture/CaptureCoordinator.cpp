#include "services/capture/CaptureCoordinator.h"

#include "platform/x11/DisplayIdentity.h"
#include "services/images/ImageContent.h"
#include "services/capture/OverlayGeometry.h"
#include "services/capture/ScreenCapturePermissionPrompt.h"

#include <QCoreApplication>
#include <QDebug>
#include <QGuiApplication>
#include <QMetaMethod>
#include <QScreen>

namespace glimpsehold {

namespace {

QList<ScreenArea> screenAreas()
{
    QList<ScreenArea> areas;
    for (const QScreen *screen : QGuiApplication::screens())
        areas.append({QRectF(screen->geometry()), DisplayIdentity::displayID(*screen)});
    return areas;
}

} // namespace

/// What one run captures, and what it reports with the record.
struct CaptureCoordinator::Target {
    CaptureTarget target;
    ScreenSnapshot snapshot;              // what the overlay showed; empty for an entire screen
    CaptureContext context;
    std::optional<SourceApp> windowOwner; // a chosen window's application
    bool ownerUnknown = false;            // a chosen window whose process nobody knows
};

CaptureCoordinator::CaptureCoordinator(CaptureIntake &library, UserDefaults &defaults, Parts parts, QObject *parent)
    : QObject(parent), m_library(library), m_defaults(defaults), m_parts(std::move(parts))
{
    CaptureChooserPresenting *chooser = m_parts.chooser.get();
    connect(chooser, &CaptureChooserPresenting::chosen, this, &CaptureCoordinator::capture);
    // While the user picks a mode.
    connect(chooser, &CaptureChooserPresenting::opened, this, [this] { m_parts.service->prepare(); });
}

CaptureCoordinator::~CaptureCoordinator()
{
    // Our parts go before our QObject base would cut these.
    m_parts.chooser->disconnect(this);
    // A run waiting on the overlay ends while everything it uses still exists.
    m_parts.overlay.reset();
}

void CaptureCoordinator::capture(CaptureMode mode)
{
    // The check and the set happen without a suspension between them, so
    // two runs can never both start.
    if (m_isCapturing) {
        if (m_parts.beep)
            m_parts.beep();
        return;
    }
    setIsCapturing(true);
    run(mode);
}

QCoro::Task<> CaptureCoordinator::run(CaptureMode mode)
{
    try {
        co_await takeAndAdd(mode);
    } catch (const UserFacingError &error) {
        const auto *ours = dynamic_cast<const GlimpseholdError *>(&error);
        reportFailure(error.message(), ours && ours->kind() == GlimpseholdError::Kind::screenRecordingDenied);
    } catch (const std::exception &error) {
        // Not one of ours: say so in the log, and still tell the user.
        qCritical() << "A capture failed unexpectedly:" << error.what();
        reportFailure(QString::fromUtf8(error.what()), false);
    }
    m_parts.service->captureFinished();
    setIsCapturing(false);
}

QCoro::Task<> CaptureCoordinator::takeAndAdd(CaptureMode mode)
{
    std::optional<SourceApp> sourceApp = m_parts.sourceTracker->currentSourceApp();
    if (!ensurePermission())
        co_return;
    // Without the chooser (the menu's items): while the chooser leaves the screen.
    m_parts.service->prepare();
    // Our windows leave the screen now, while the user picks (or the pause
    // runs), so what lies beneath has repainted when the screen is read.
    ScreenClearance clearance = m_parts.service->clearScreen();
    std::optional<Target> target = co_await pickTarget(mode);
    if (!target)
        co_return;
    if (target->windowOwner)
        sourceApp = target->windowOwner;
    else if (target->ownerUnknown)
        sourceApp.reset(); // the front application may not be the window's
    // Each task is made in a statement of its own: g++ 12 destroys twice a
    // temporary with a destructor that is written inside a co_await.
    QImage image;
    {
        // In a scope of its own: the task holds the snapshot, a whole screen,
        // until it goes, and the image is cut out of it by now.
        QCoro::Task<QImage> taking = m_parts.service->crop(target->target, std::exchange(target->snapshot, {}));
        image = co_await std::move(taking);
    }
    clearance.restore(); // the picture is taken
    if (mode == CaptureMode::window && ImageContent::isFullyTransparent(image))
        throw GlimpseholdError::emptyCapture();
    const QDateTime at = m_parts.clock->now();
    QCoro::Task<ScreenshotRecord> adding = m_library.addCapture(std::move(image), mode, sourceApp, at);
    const ScreenshotRecord record = co_await std::move(adding);
    emit captured(record, target->context);
}

bool CaptureCoordinator::ensurePermission()
{
    if (m_parts.service->hasPermission())
        return true;
    const QString &asked = ScreenCapturePermissionPrompt::requestedKey;
    if (m_defaults.boolean(asked).value_or(false)) {
        emit permissionNeeded();
        return false;
    }
    const bool granted = m_parts.service->requestPermission(m_defaults);
    m_defaults.set(asked, true);
    return granted;
}

QCoro::Task<std::optional<CaptureCoordinator::Target>> CaptureCoordinator::pickTarget(CaptureMode mode)
{
    switch (mode) {
    case CaptureMode::entireScreen: {
        co_await m_parts.clock->sleep(entireScreenPause);
        const QScreen *screen = DisplayIdentity::underMouse();
        if (!screen)
            co_return std::nullopt;
        const std::uint32_t display = DisplayIdentity::displayID(*screen);
        co_return Target{CaptureTarget::display(display), {}, {display}, std::nullopt};
    }
    case CaptureMode::window: {
        const OverlayMode overlayMode =
            OverlayMode::window(m_parts.windowCandidates(qint32(QCoreApplication::applicationPid())));
        ScreenSnapshot snapshot = co_await m_parts.service->snapshot();
        QCoro::Task<std::optional<OverlaySelection>> picking = m_parts.overlay->select(overlayMode, snapshot);
        const std::optional<OverlaySelection> selection = co_await std::move(picking);
        if (!selection || selection->kind != OverlaySelection::Kind::window)
            co_return std::nullopt;
        const WindowCandidate &window = selection->window;
        const CaptureContext context{OverlayGeometry::displayWithLargestOverlap(window.frame, screenAreas())};
        std::optional<SourceApp> owner;
        if (window.ownerPID)
            owner = m_parts.sourceTracker->sourceApp(*window.ownerPID);
        co_return Target{CaptureTarget::window(window.id), std::move(snapshot), context, std::move(owner),
                         !window.ownerPID};
    }
    case CaptureMode::area: {
        ScreenSnapshot snapshot = co_await m_parts.service->snapshot();
        QCoro::Task<std::optional<OverlaySelection>> picking = m_parts.overlay->select(OverlayMode::area(), snapshot);
        const std::optional<OverlaySelection> selection = co_await std::move(picking);
        if (!selection || selection->kind != OverlaySelection::Kind::area)
            co_return std::nullopt;
        co_return Target{CaptureTarget::area(selection->rect, selection->displayID), std::move(snapshot),
                         {selection->displayID}, std::nullopt};
    }
    }
    co_return std::nullopt;
}

void CaptureCoordinator::reportFailure(const QString &message, bool isPermission)
{
    if (isPermission) {
        emit permissionNeeded();
    } else if (isSignalConnected(QMetaMethod::fromSignal(&CaptureCoordinator::failed))) {
        emit failed(message);
    } else if (m_parts.showError) {
        m_parts.showError(message);
    }
}

void CaptureCoordinator::setIsCapturing(bool capturing)
{
    if (m_isCapturing == capturing)
        return;
    m_isCapturing = capturing;
    emit isCapturingChanged();
}

} // namespace glimpsehold
