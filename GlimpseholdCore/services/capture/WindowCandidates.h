#pragma once

#include "platform/x11/WindowFacts.h"
#include "platform/x11/X11Coordinates.h"

#include <QList>
#include <QRectF>

#include <cstdint>
#include <optional>

namespace glimpsehold {

/// A window the user can pick for a window capture.
struct WindowCandidate {
    std::uint32_t id = 0;  // the X window, as CaptureTarget::window takes it
    QRectF frame;          // logical coordinates, frame included
    std::optional<qint32> ownerPID; // none when no one knows the process (a remote client)

    /// All three fields compared exactly.
    friend bool operator==(const WindowCandidate &a, const WindowCandidate &b)
    {
        return a.id == b.id && a.ownerPID == b.ownerPID && a.frame.x() == b.frame.x() && a.frame.y() == b.frame.y()
            && a.frame.width() == b.frame.width() && a.frame.height() == b.frame.height();
    }
};

namespace WindowCandidates {

/// The smallest window, in points each way, that can be picked.
inline constexpr qreal minimumSide = 40;

/// The windows of `windows` (top-most first) a user can pick, in the same
/// order. A window qualifies when, tested in this order: it is on screen
/// (viewable, not minimized, on the current desktop); its owner process, when
/// known, is not `excludingPID`; it is a normal window or a dialog; it is not
/// fully transparent; it is at least 40 × 40 points; it overlaps a screen;
/// and its owner is a regular application, one with a normal window that
/// shows in the taskbar (any window of `windows` counts, minimized ones too).
/// A window whose owner is not known must be such a window itself.
[[nodiscard]] QList<WindowCandidate> select(const QList<WindowFacts> &windows, const QList<ScreenScale> &screens,
                                            qint32 excludingPID);

/// The windows on the X display a user can pick, top-most first.
[[nodiscard]] QList<WindowCandidate> onScreen(qint32 excludingPID);

} // namespace WindowCandidates
} // namespace glimpsehold
