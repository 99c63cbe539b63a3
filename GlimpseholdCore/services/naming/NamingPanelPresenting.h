#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace glimpsehold {

/// The naming window as its coordinator drives it. The app's one is the
/// "Name Screenshot" panel; tests put a fake in its place.
class NamingPanelPresenting {
public:
    virtual ~NamingPanelPresenting() = default;

    /// Brings the panel to the front with the keyboard, made on first use.
    virtual void show() = 0;
    /// Closes a visible panel without telling the coordinator it was closed.
    virtual void closeSilently() = 0;
    /// Lets the user pick one folder, starting in `startingAt` when it still
    /// exists; calls `completion` once, later, on the GUI thread, with the
    /// folder's path or none when the user cancelled.
    virtual void chooseFolder(const std::optional<QString> &startingAt,
                              std::function<void(const std::optional<QString> &folder)> completion) = 0;
};

} // namespace glimpsehold
