#pragma once

#include "services/capture/CaptureCoordinator.h"

#include <memory>

namespace glimpsehold {

class ShortcutCenter;

/// The capture flow as it runs on the desktop.
namespace DesktopCapture {

/// A coordinator with the desktop's parts: `service` (the X11 one when none
/// is given), the chooser, the overlay, the source-application tracker, the
/// desktop's beep and the capture alerts.
[[nodiscard]] std::unique_ptr<CaptureCoordinator> makeCoordinator(CaptureIntake &library, UserDefaults &defaults,
                                                                  std::unique_ptr<ScreenCaptureService> service = {});

/// The shortcut opens the chooser, showing the shortcut's label, or beeps
/// while a capture runs.
void openChooserOnShortcut(ShortcutCenter &shortcuts, CaptureCoordinator &capture);

} // namespace DesktopCapture
} // namespace glimpsehold
