#pragma once

#include "models/ScreenshotRecord.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class QMenu;

namespace glimpsehold {

/// What start-up, the menus, the notices and Settings use of the capture flow.
/// The capture coordinator fills this place (DesktopCapture); tests a fake.
/// Captures announce themselves through its signals.
class CapturePlace : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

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
    /// Whether text is being read: the capture keeps no memory for the next
    /// one meanwhile, since the reading's peak is the app's.
    virtual void setReadingText(bool reading) = 0;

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

signals:
    /// After a capture was added to the library; the display it was taken on.
    void captured(const glimpsehold::ScreenshotRecord &record, std::optional<std::uint32_t> displayID);
    /// A failed capture's user-facing text.
    void failed(const QString &message);
    /// A capture stopped for a missing screen-recording permission.
    void permissionNeeded();
};

} // namespace glimpsehold
