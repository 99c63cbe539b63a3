#pragma once

#include "platform/X11Connection.h"

#include <QList>
#include <QRect>
#include <QStringList>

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

/// Hints a window gives about the application behind it.
struct WindowApplicationHints {
    std::optional<qint32> pid;          // as WindowFacts::ownerPID
    QString wmInstance;                 // WM_CLASS, first part
    QString wmClass;                    // WM_CLASS, second part
    QString desktopFileHint;            // _GTK_APPLICATION_ID or _KDE_NET_WM_DESKTOP_FILE
};

/// The client windows of the X display through EWMH, or the root's own
/// children when no window manager runs.
class X11WindowList {
public:
    explicit X11WindowList(X11Connection &connection = X11Connection::shared()) : m_x(connection) {}

    /// Whether an EWMH window manager runs: _NET_SUPPORTING_WM_CHECK on the
    /// root names a window that names itself the same way.
    [[nodiscard]] bool hasWindowManager();

    /// The client windows, top-most first: _NET_CLIENT_LIST_STACKING under a
    /// window manager; otherwise the root's viewable children that are not
    /// override-redirect (menus and tooltips are).
    [[nodiscard]] QList<std::uint32_t> clientWindows();

    /// The facts of each window, in the given order; windows that no longer
    /// exist are left out. One round of requests for all of them.
    [[nodiscard]] QList<WindowFacts> facts(const QList<std::uint32_t> &windows);
    [[nodiscard]] std::optional<WindowFacts> facts(std::uint32_t window);

    [[nodiscard]] WindowApplicationHints applicationHints(std::uint32_t window);
    /// The first client window that names `pid` as its owner.
    [[nodiscard]] std::optional<std::uint32_t> windowOf(qint32 pid);

private:
    /// Fills in the process of each window that doesn't name its own
    /// (_NET_WM_PID), asking the X server which local client made it
    /// (X-Resource). A remote client's stays none.
    void fillClientPIDs(const QList<std::uint32_t> &windows, QList<std::optional<qint32>> &pids);

    X11Connection &m_x;
};

} // namespace glimpsehold
