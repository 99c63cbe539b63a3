#pragma once

#include "models/ScreenshotRecord.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class QMenu;

namespace glimpsehold {

/// What start-up, the menus, the notices and Settings use of the capture flow.
/// The capture coordinator fills this place (DesktopCapture); tests a fake.
class CapturePlace {
public:
    virtual ~CapturePlace() = default;

    /// True while a capture runs.
    [[nodiscard]] virtual bool isCapturing() const = 0;
    /// Opens the chooser, or closes it when it is open; `shortcut` is the
    /// text of the shortcut that opened it.
    virtual void showChooser(const std::optional<QString> &shortcut) = 0;
    /// Adds one item per capture mode to the Capture menu.
    virtual void addMenuItems(QMenu *menu) = 0;
    /// Whether the screen may be read, without asking.
    [[nodiscard]] virtual bool hasPermission() const = 0;
    /// True when access is granted; otherwise asks the system, once ever.
    virtual bool requestPermission() = 0;

    /// What the capture shortcut and the library's Capture button do: open
    /// the chooser, or only beep while a capture runs.
    void showChooserUnlessCapturing(const std::optional<QString> &shortcut, const std::function<void()> &beep)
    {
        if (!isCapturing()) {
            showChooser(shortcut);
        } else if (beep) {
            beep();
        }
    }

    /// After a capture was added to the library; the display it was taken on.
    std::function<void(const ScreenshotRecord &, std::optional<std::uint32_t> displayID)> onCaptured;
    /// A failed capture's user-facing text.
    std::function<void(const QString &)> onFailure;
    /// A capture stopped for a missing screen-recording permission.
    std::function<void()> showPermissionAlert;
};

} // namespace glimpsehold
