#pragma once

#include <QRect>

#include <cstdint>
#include <optional>

namespace glimpsehold {

/// What the X server and the window manager say about one client window.
struct WindowFacts {
    /// `_NET_WM_WINDOW_TYPE` reduced to what window picking needs. A window
    /// without a type is a normal one, or a dialog when it is transient.
    enum class Type { normal, dialog, other };

    std::uint32_t id = 0;
    std::optional<qint32> ownerPID;         // _NET_WM_PID, else the X client's process
    Type type = Type::normal;
    std::optional<std::uint32_t> opacity;   // _NET_WM_WINDOW_OPACITY; 0 is fully transparent
    bool isViewable = false;                // mapped, and every ancestor too
    bool isHidden = false;                  // _NET_WM_STATE_HIDDEN (minimized)
    bool isOnCurrentDesktop = true;
    bool skipsTaskbar = false;              // _NET_WM_STATE_SKIP_TASKBAR
    bool isFullScreen = false;              // _NET_WM_STATE_FULLSCREEN
    /// The window with its frame, in root coordinates (native pixels):
    /// _NET_FRAME_EXTENTS added, _GTK_FRAME_EXTENTS (a client-drawn shadow) removed.
    QRect nativeFrame;

    friend bool operator==(const WindowFacts &, const WindowFacts &) = default;
};

} // namespace glimpsehold
