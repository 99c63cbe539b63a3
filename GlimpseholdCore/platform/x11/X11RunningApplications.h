#pragma once

#include "platform/desktop/RunningApplications.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11WindowList.h"

#include <QAbstractNativeEventFilter>

namespace glimpsehold {

/// The running applications of an X11 desktop: the front one is the owner
/// (_NET_WM_PID) of the window manager's _NET_ACTIVE_WINDOW; an application is
/// named by its .desktop entry, found from its window's hints and its program.
/// Activations are seen as PropertyNotify events on the root window of Qt's
/// own connection, so they arrive with Qt's other events.
class X11RunningApplications final : public RunningApplications, private QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit X11RunningApplications(X11Connection &connection = X11Connection::shared(), QObject *parent = nullptr);
    ~X11RunningApplications() override;

    std::optional<RunningApplication> frontmost() override;
    std::optional<RunningApplication> application(qint32 pid) override;
    bool isTerminated(const RunningApplication &application) override;

private:
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;
    void activeWindowChanged();
    std::optional<RunningApplication> describe(qint32 pid, const WindowApplicationHints &hints);

    X11Connection &m_x;
    X11WindowList m_windows;
    xcb_atom_t m_activeWindowAtom = XCB_ATOM_NONE;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    bool m_changePending = false;
};

} // namespace glimpsehold
