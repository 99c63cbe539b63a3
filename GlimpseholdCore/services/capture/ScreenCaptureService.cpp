/*
 * Default behaviour for capture services, built on the virtual hasPermission() and capture(), plus
 * static helpers that turn a logical area into device pixels and a platform failure into the
 * user's error.
 */
#include "services/capture/ScreenCaptureService.h"

#include "services/capture/ScreenCapturePermissionPrompt.h"
#include "services/capture/ScreenGeometry.h"

#include <cmath>

namespace glimpsehold {

bool ScreenCaptureService::requestPermission(UserDefaults &defaults)
{
    // The system grants access up front, so there is never a prompt to show.
    const auto granted = [this] { return hasPermission(); };
    ScreenCapturePermissionPrompt prompt(defaults, granted, granted);
    return prompt.requestPermission();
}

QCoro::Task<ScreenSnapshot> ScreenCaptureService::snapshot()
{
    co_return ScreenSnapshot();
}

QCoro::Task<QImage> ScreenCaptureService::crop(CaptureTarget target, ScreenSnapshot snapshot)
{
    Q_UNUSED(snapshot);
    // Takes a fresh image, so a service that offers real snapshots has to override this along with
    // snapshot().
    QImage image = co_await capture(target);
    co_return image;
}

std::optional<QRect> ScreenCaptureService::areaPixels(const QRectF &area, const QRectF &displayBounds, qreal scale)
{
    // For a display at (1000, 0) sized 800 × 600 at scale 2, the area (990, 10.25, 50, 20) is cut
    // to (0, 10.25, 40, 20), aligned to (0, 10, 40, 20.5) and returned as pixels (0, 20, 80, 41).
    const QRectF inDisplay =
        ScreenGeometry::local(area, displayBounds).intersected(QRectF(0, 0, displayBounds.width(), displayBounds.height()));
    const QRectF aligned = ScreenGeometry::pixelAligned(inDisplay, scale);
    if (aligned.isEmpty())
        return std::nullopt;
    const auto [width, height] = ScreenGeometry::pixelSize(aligned, scale);
    // Also rejects a zero or negative scale, which pixelAligned() lets through unchanged.
    if (width <= 0 || height <= 0)
        return std::nullopt;
    // Rounded because dividing by the scale and multiplying again can land just under a whole
    // number, which a plain cast would cut to the pixel before.
    return QRect(int(std::lround(aligned.x() * scale)), int(std::lround(aligned.y() * scale)), width, height);
}

GlimpseholdError ScreenCaptureService::translate(const PlatformCaptureError &failure, bool hasPermission)
{
    if (failure.userDeclined || !hasPermission)
        return GlimpseholdError::screenRecordingDenied();
    return GlimpseholdError::captureFailed(failure.reason);
}

} // namespace glimpsehold
