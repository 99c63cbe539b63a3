#include "capture/DesktopCapture.h"

#include "capture/CaptureAlerts.h"
#include "capture/CaptureChooser.h"
#include "capture/SelectionOverlay.h"
#include "platform/X11ScreenCaptureService.h"
#include "services/shortcut/ShortcutCenter.h"

#include <QApplication>
#include <QPointer>

namespace glimpsehold::DesktopCapture {

std::unique_ptr<CaptureCoordinator> makeCoordinator(CaptureIntake &library, UserDefaults &defaults,
                                                    std::unique_ptr<ScreenCaptureService> service)
{
    if (!service)
        service = std::make_unique<X11ScreenCaptureService>();
    CaptureCoordinator::Parts parts{
        std::move(service),
        std::make_unique<SourceAppTracker>(),
        std::make_unique<SelectionOverlay>(),
        std::make_unique<CaptureChooser>(),
        &WindowCandidates::onScreen,
        &QApplication::beep,
        [](const QString &message) { CaptureAlerts::showError(message); },
    };
    auto coordinator = std::make_unique<CaptureCoordinator>(library, defaults, std::move(parts));
    coordinator->showPermissionAlert = [] { CaptureAlerts::showPermissionNeeded(); };
    return coordinator;
}

void openChooserOnShortcut(ShortcutCenter &shortcuts, CaptureCoordinator &capture)
{
    shortcuts.onTrigger = [shortcuts = QPointer(&shortcuts), capture = QPointer(&capture)] {
        if (!shortcuts || !capture)
            return;
        if (capture->isCapturing())
            QApplication::beep();
        else
            capture->chooser().show(shortcuts->combo().label());
    };
}

} // namespace glimpsehold::DesktopCapture
