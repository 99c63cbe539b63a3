#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace glimpsehold {

/// What start-up uses of the status notices; the notice controller fills it.
class NoticePlace {
public:
    virtual ~NoticePlace() = default;
    /// A capture was added on that display.
    virtual void captured(std::optional<std::uint32_t> displayID) = 0;
    /// A capture needs the screen-recording permission.
    virtual void permissionRequired() = 0;
    /// The start-up card sequence, once after launch.
    virtual void showStartup() = 0;
    /// Dismisses the notice on show, if any.
    virtual void dismiss() = 0;
    /// Shows a failure card (no count, no shortcut, no permission button).
    virtual void showFailure(const QString &title, const QString &detail) = 0;
};

} // namespace glimpsehold
