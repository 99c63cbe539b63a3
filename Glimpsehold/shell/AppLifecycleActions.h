#pragma once

#include <functional>

namespace glimpsehold {

/// The one object through which the platform's launch and reopen events
/// reach the application object, which installs both callbacks.
class AppLifecycleActions {
public:
    [[nodiscard]] static AppLifecycleActions &shared();

    /// Launching has finished (the first turn of the event loop).
    std::function<void()> onLaunch;
    /// The user started Glimpsehold again while it runs.
    std::function<void()> onReopen;

    void launched() const
    {
        if (onLaunch)
            onLaunch();
    }
    void reopened() const
    {
        if (onReopen)
            onReopen();
    }
};

} // namespace glimpsehold
