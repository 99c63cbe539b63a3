#include "platform/x11/X11ScreenCaptureService.h"

#include "platform/x11/DisplayIdentity.h"
#include "platform/x11/X11Coordinates.h"
#include "platform/x11/X11WindowList.h"
#include "services/app/Detached.h"
#include "services/images/PNGEncoder.h"

#include <QScreen>

namespace glimpsehold {

std::unique_ptr<ScreenCaptureService> ScreenCaptureService::system()
{
    return std::make_unique<X11ScreenCaptureService>();
}

X11ScreenCaptureService::X11ScreenCaptureService(Options options)
    : m_grabber(options.grabber ? options.grabber : std::make_shared<X11ScreenGrabber>(options.useSharedMemory)),
      m_exclusion(X11Connection::shared(), *options.clock, settlePause),
      m_clock(options.clock)
{
    m_firstPreparation = m_clock->schedule(prepareAfterStart, [this] { prepare(); });
}

X11ScreenCaptureService::~X11ScreenCaptureService()
{
    for (const std::optional<Clock::TimerId> &timer : {m_release, m_firstPreparation, m_prepareAgain}) {
        if (timer)
            m_clock->cancel(*timer);
    }
}

void X11ScreenCaptureService::prepare()
{
    // Once a capture is coming, the start-up's preparation would only make a
    // second segment beside the one the capture uses.
    if (m_firstPreparation)
        m_clock->cancel(*std::exchange(m_firstPreparation, std::nullopt));
    // Side by side: the capture waits for the later of the two.
    WorkPools::userInitiated()->start([grabber = m_grabber] { grabber->prepare(); });
    WorkPools::userInitiated()->start([] { PNGEncoder::prepare(); });
    keepForAWhile();
}

void X11ScreenCaptureService::keepForAWhile()
{
    if (m_release)
        m_clock->cancel(*m_release);
    m_release = m_clock->schedule(keepAfterGrab, [this] {
        m_release.reset();
        releaseKept();
    });
}

void X11ScreenCaptureService::captureFinished()
{
    if (m_readingText)
        releaseKept();
}

void X11ScreenCaptureService::setReadingText(bool reading)
{
    if (reading == m_readingText)
        return;
    m_readingText = reading;
    if (m_prepareAgain)
        m_clock->cancel(*std::exchange(m_prepareAgain, std::nullopt));
    if (reading) {
        releaseKept();
        return;
    }
    m_prepareAgain = m_clock->schedule(readingSettled, [this] {
        m_prepareAgain.reset();
        // Within the keep of a capture: the next of a burst finds it ready.
        if (!m_release)
            return;
        WorkPools::userInitiated()->start([grabber = m_grabber] { grabber->prepare(); });
        WorkPools::userInitiated()->start([] { PNGEncoder::prepare(); });
    });
}

void X11ScreenCaptureService::releaseKept()
{
    m_grabber->releaseKept();
    WorkPools::userInitiated()->start([] { PNGEncoder::release(); });
}

ScreenClearance X11ScreenCaptureService::clearScreen()
{
    return m_exclusion.clear();
}

QRect X11ScreenCaptureService::rootGeometry()
{
    const QRect root = m_grabber->rootGeometry();
    if (root.isEmpty())
        throw translate(PlatformCaptureError(false, u"No X11 display is available."_qs), hasPermission());
    return root;
}

QRect X11ScreenCaptureService::sourceRect(const CaptureTarget &target)
{
    const QRect root = rootGeometry();
    QRect source;
    switch (target.kind()) {
    case CaptureTarget::Kind::display:
    case CaptureTarget::Kind::area: {
        const QScreen *screen = DisplayIdentity::screen(target.displayID());
        if (!screen)
            throw GlimpseholdError::captureTargetUnavailable();
        const ScreenScale scale{screen->geometry(), screen->devicePixelRatio()};
        if (target.kind() == CaptureTarget::Kind::display) {
            source = scale.native();
            break;
        }
        const auto pixels = areaPixels(target.rect(), screen->geometry(), scale.scale);
        if (!pixels)
            throw GlimpseholdError::captureTargetUnavailable();
        source = pixels->translated(scale.native().topLeft());
        break;
    }
    case CaptureTarget::Kind::window: {
        const auto window = X11WindowList().facts(target.windowID());
        if (!window || !window->isViewable)
            throw GlimpseholdError::captureTargetUnavailable();
        source = window->nativeFrame;
        break;
    }
    }
    // What lies beyond the root (a window dragged half off the screen) has no
    // pixels to read.
    source = source.intersected(root);
    if (source.isEmpty())
        throw GlimpseholdError::captureTargetUnavailable();
    return source;
}

QCoro::Task<QImage> X11ScreenCaptureService::capture(CaptureTarget target)
{
    const QRect source = sourceRect(target);
    QImage image = co_await grabWithoutOwnWindows(source);
    co_return image;
}

QCoro::Task<ScreenSnapshot> X11ScreenCaptureService::snapshot()
{
    const QRect root = rootGeometry();
    ScreenSnapshot snapshot;
    snapshot.image = co_await grabWithoutOwnWindows(root);
    co_return snapshot;
}

QCoro::Task<QImage> X11ScreenCaptureService::crop(CaptureTarget target, ScreenSnapshot snapshot)
{
    if (snapshot.isEmpty()) {
        QImage image = co_await capture(target);
        co_return image;
    }
    // The screens may have changed size since the snapshot was taken.
    const QRect source = sourceRect(target).intersected(snapshot.image.rect());
    if (source.isEmpty())
        throw GlimpseholdError::captureTargetUnavailable();
    co_return snapshot.image.copy(source);
}

QCoro::Task<QImage> X11ScreenCaptureService::grabWithoutOwnWindows(QRect source)
{
    QCoro::Task<ScreenClearance> clearing = m_exclusion.clearAndSettle();
    const ScreenClearance cleared = co_await std::move(clearing);
    // A named callable: g++ 12 destroys a capturing lambda written inside a
    // co_await expression twice, and with it the grabber.
    auto grab = [grabber = m_grabber, source] { return grabber->grab(source); };
    QImage image;
    try {
        image = co_await detached(m_workOwner, WorkPools::userInitiated(), std::move(grab));
    } catch (const PlatformCaptureError &failure) {
        throw translate(failure, hasPermission());
    }
    // While text is read the segment serves this grab alone and goes with
    // its image: once its PNG is written, or once the capture is cut out of
    // the snapshot.
    if (m_readingText)
        m_grabber->releaseKept();
    keepForAWhile();
    co_return image;
}

} // namespace glimpsehold
