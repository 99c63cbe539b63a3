#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QProcess>
#include <QRect>
#include <QRgb>
#include <QStringList>
#include <QWindow>

#include "platform/x11/X11Connection.h"

#include <xcb/xcb.h>

#include <memory>
#include <optional>

namespace glimpsehold::test {

/// A second connection to the test's X server: it makes plain windows of a
/// known colour and, when asked, plays the window manager by setting the EWMH
/// properties on the root window. Everything it made is destroyed with it.
class X11TestDisplay {
public:
    X11TestDisplay() = default;
    ~X11TestDisplay();
    X11TestDisplay(const X11TestDisplay &) = delete;
    X11TestDisplay &operator=(const X11TestDisplay &) = delete;

    [[nodiscard]] bool isOpen() const { return m_x.isOpen(); }
    [[nodiscard]] xcb_window_t root() const { return m_x.root(); }
    [[nodiscard]] xcb_atom_t atom(const char *name) { return m_x.atom(name); }

    /// An unmapped top-level window filled with `colour`, in native pixels.
    xcb_window_t createWindow(const QRect &rect, QRgb colour);
    void map(xcb_window_t window);
    void destroy(xcb_window_t window);
    void setCardinals(xcb_window_t window, const char *property, const QList<std::uint32_t> &values);
    void setWindows(xcb_window_t window, const char *property, const QList<xcb_window_t> &windows);
    void setAtoms(xcb_window_t window, const char *property, const QList<const char *> &atoms);
    void setWmClass(xcb_window_t window, const QByteArray &instance, const QByteArray &className);
    void removeProperty(xcb_window_t window, const char *property);
    /// Waits until the server has handled every request sent so far.
    void sync();
    /// Where the window's inside lies in root coordinates.
    [[nodiscard]] QRect rootGeometry(xcb_window_t window);
    /// Whether the server shows the window now.
    [[nodiscard]] bool isViewable(xcb_window_t window);

    /// Announces a window manager (_NET_SUPPORTING_WM_CHECK) until
    /// stopActingAsWindowManager() or the end of this object.
    void actAsWindowManager();
    void stopActingAsWindowManager();

private:
    X11Connection m_x;
    xcb_window_t m_wmCheck = XCB_WINDOW_NONE;
    QList<xcb_window_t> m_windows;
};

/// A window of another process: the test executable started again with
/// --fixture-window, which shows one window with the given WM_CLASS and, when
/// `namesItsPID`, its own _NET_WM_PID (Xt programs and remote clients don't),
/// and lives until it is stopped.
class FixtureWindowProcess {
public:
    FixtureWindowProcess(const QByteArray &instance, const QByteArray &className, const QRect &rect,
                         bool namesItsPID = true);
    ~FixtureWindowProcess() { stop(); }
    [[nodiscard]] bool isRunning() const { return m_window != XCB_WINDOW_NONE; }
    [[nodiscard]] xcb_window_t window() const { return m_window; }
    [[nodiscard]] qint64 pid() const { return m_process.processId(); }
    /// Ends the process and waits for it (a fraction of a second).
    void stop();

private:
    QProcess m_process;
    xcb_window_t m_window = XCB_WINDOW_NONE;
};

/// The openbox window manager on the test's X server, stopped with this object.
class OpenboxProcess {
public:
    OpenboxProcess() = default;
    ~OpenboxProcess() { stop(); }
    OpenboxProcess(const OpenboxProcess &) = delete;
    OpenboxProcess &operator=(const OpenboxProcess &) = delete;

    /// Starts openbox once and waits (up to 10 s) until it frames windows;
    /// what went wrong, or an empty text.
    [[nodiscard]] QString start(X11TestDisplay &x);
    void stop();

private:
    QProcess m_process;
};

/// Whether the window manager has framed `window` (of any client): shown,
/// and its frame announced (_NET_FRAME_EXTENTS).
[[nodiscard]] bool isFramed(xcb_window_t window);

/// Whether the window manager has framed and placed `window` and this process
/// knows it: shown, its frame announced (_NET_FRAME_EXTENTS), and Qt's frame
/// geometry where the server has the frame. Wait for it (QTRY_VERIFY) before
/// a test relies on where a managed window stands.
[[nodiscard]] bool isFramedAndPlaced(const QWindow &window);

/// Whether some client holds the keyboard grabbed (a popup, the selection
/// overlay): tried with a grab of our own, let go at once.
[[nodiscard]] bool isKeyboardGrabbed();

/// Runs xdotool with `arguments`, a person's input, while this process's
/// events go on (an app in the test's own process answers what it does), and
/// fails the test function when it fails or takes over 10 s.
void xdotool(const QStringList &arguments);

/// The colour every pixel of a screen image has, opaque; 0 when they differ.
[[nodiscard]] QRgb uniformColour(const QImage &image);

/// Call first in main(): when started as a fixture window, runs it and returns
/// its exit code; otherwise none.
[[nodiscard]] std::optional<int> runFixtureWindowIfAsked(int argc, char **argv);

} // namespace glimpsehold::test
