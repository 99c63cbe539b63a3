#pragma once

#include "models/TrayMode.h"

#include <QRectF>
#include <QString>

#include <optional>

namespace glimpsehold {

/// The tray's remembered state. Member defaults are what an empty settings
/// file loads as.
struct TrayPreferences {
    /// The floating island's last frame, in Qt's global coordinates (y down).
    std::optional<QRectF> frame;
    bool isCollapsed = false;
    bool isVisible = false;
    bool isEnabled = true;
    TrayMode mode = TrayMode::notch;
    /// The display the user chose, by its number, and by a name that outlives
    /// a change of numbers.
    std::optional<quint32> preferredDisplayID;
    std::optional<QString> preferredDisplayUUID;

    friend bool operator==(const TrayPreferences &, const TrayPreferences &) = default;
};

} // namespace glimpsehold
