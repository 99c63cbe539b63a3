#pragma once

#include "models/ScreenshotRecord.h"

#include <QObject>
#include <QString>

#include <optional>

namespace glimpsehold {

/// The small chooser the capture shortcut opens. CaptureChooser shows it on
/// the desktop; tests substitute their own.
class CaptureChooserPresenting : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    /// Opens the chooser, or closes it when it is open. `shortcut` is the
    /// capture shortcut's label, or none.
    virtual void show(const std::optional<QString> &shortcut) = 0;
    /// Closes the chooser without a choice; nothing when it is closed.
    virtual void dismiss() = 0;
    [[nodiscard]] virtual bool isOpen() const = 0;

signals:
    /// A mode was chosen; the chooser has closed.
    void chosen(glimpsehold::CaptureMode mode);
    /// The chooser opened: a capture is likely to follow.
    void opened();
};

} // namespace glimpsehold
