#pragma once

#include "models/TrayMode.h"

#include <QRectF>

#include <cstdint>
#include <optional>

namespace glimpsehold {

/// What the notices need of the tray: its mode, whether it shows, and where
/// its surface stands so a notice can hang beside it.
class NotchNoticeTray {
public:
    virtual ~NotchNoticeTray() = default;
    [[nodiscard]] virtual TrayMode mode() const = 0;
    [[nodiscard]] virtual bool isEnabled() const = 0;
    [[nodiscard]] virtual bool isVisible() const = 0;
    /// Shows the tray when it is enabled.
    virtual void show() = 0;
    /// Where the visible tray stands on `displayID` (or on the focused
    /// display), in global coordinates; none while it is hidden.
    [[nodiscard]] virtual std::optional<QRectF> noticeAnchor(std::optional<std::uint32_t> displayID) const = 0;
};

} // namespace glimpsehold
