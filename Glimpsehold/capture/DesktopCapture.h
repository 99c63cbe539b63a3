#pragma once

#include "services/capture/ScreenCaptureService.h"

#include <memory>

namespace glimpsehold {

class CapturePlace;
class LibraryModel;
class UserDefaults;

/// The capture flow as it runs on the desktop.
namespace DesktopCapture {

/// The app's capture place: a coordinator over `library` and `defaults` (the
/// standard settings), with the desktop's parts: `service` (the X11 one when none is
/// given; the bench passes a timed one), the chooser, the overlay, the
/// source-application tracker, the desktop's beep and the capture alerts.
[[nodiscard]] std::shared_ptr<CapturePlace> makePlace(LibraryModel &library, UserDefaults &defaults,
                                                      std::unique_ptr<ScreenCaptureService> service = {});

} // namespace DesktopCapture
} // namespace glimpsehold
