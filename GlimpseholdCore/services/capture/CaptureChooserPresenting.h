#pragma once

#include "models/ScreenshotRecord.h"

#include <QString>

#include <functional>
#include <optional>

namespace glimpsehold {

/// The small chooser the capture shortcut opens. CaptureChooser shows it on
/// the desktop; tests substitute their own.
class CaptureChooserPresenting {
public:
    virtual ~CaptureChooserPresenting() = default;

    /// Run with the chosen mode, after the chooser has closed.
    std::function<void(CaptureMode)> onChoose;
    /// Run when the chooser opens: a capture is likely to follow.
    std::function<void()> onOpen;

    /// Opens the chooser, or closes it when it is open. `shortcut` is the
    /// capture shortcut's label, or none.
    virtual void show(const std::optional<QString> &shortcut) = 0;
    /// Closes the chooser without a choice; nothing when it is closed.
    virtual void dismiss() = 0;
    [[nodiscard]] virtual bool isOpen() const = 0;
};

} // namespace glimpsehold
