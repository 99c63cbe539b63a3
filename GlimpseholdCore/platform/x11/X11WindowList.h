#pragma once

#include "platform/x11/WindowFacts.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace glimpsehold {

class X11Connection;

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
    /// On the shared connection.
    X11WindowList();
    explicit X11WindowList(X11Connection &connection) : m_x(connection) {}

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
