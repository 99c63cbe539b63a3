#pragma once

#include "platform/time/Clock.h"
#include "platform/x11/X11Connection.h"
#include "services/capture/ScreenClearance.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QWindow>

#include <optional>

namespace glimpsehold {

/// Keeps the app's own windows out of screenshots. X11 has no per-window
/// "leave me out of captures" flag, so every top-level window of this process
/// that the X server shows is unmapped for the moment of a capture and mapped
/// again afterwards, where it was in the stacking order and with the focus
/// only if it had it. Qt is not told: a window the app hides or closes
/// meanwhile stays hidden. Nothing registers: a window is left out by being
/// ours (a top-level QWindow). A window embedded in another program's (the
/// tray icon in the panel) is part of that program's picture and stays.
class X11CaptureExclusion {
public:
    /// `settlePause`: how long the programs beneath get to repaint once our
    /// windows have left the screen.
    X11CaptureExclusion(X11Connection &connection, Clock &clock, Duration settlePause);

    /// Takes our windows off the screen as a capture starts; the UI that
    /// started it (the chooser, a menu) has just left the screen too.
    [[nodiscard]] ScreenClearance clear();

    /// Right before the screen is read: takes off what still shows, waits
    /// (at most 0.25 s, polling every 5 ms on the clock) until the X server no
    /// longer shows our windows or the window manager's frames around them,
    /// and until `settlePause` has passed since our windows left the screen.
    [[nodiscard]] QCoro::Task<ScreenClearance> clearAndSettle();

private:
    struct Hidden;

    /// Hides our showing windows, noting how to bring each back.
    QList<Hidden> hideShowing();
    ScreenClearance restoration(QList<Hidden> hidden);
    void restore(const QList<Hidden> &hidden);

    X11Connection &m_x;
    Clock &m_clock;
    Duration m_settlePause;
    std::optional<Duration> m_leftAt;       // monotonic time our windows last left the screen
    QList<xcb_window_t> m_offScreen;        // hidden now: the windows and their frames
};

} // namespace glimpsehold
