#pragma once

#include "platform/Clock.h"
#include "platform/X11Connection.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QWindow>

namespace glimpsehold {

/// The app's own floating panels (capture chooser, selection overlay, status
/// notices, tray) stay out of screenshots. X11 has no per-window "exclude from
/// capture" flag, so each panel registers here and is hidden for the moment of
/// a grab, until the X server no longer shows it.
class X11CaptureExclusion {
public:
    /// Shows again, when destroyed, the panels a capture hid.
    class Hidden {
    public:
        Hidden() = default;
        explicit Hidden(QList<QPointer<QWindow>> windows) : m_windows(std::move(windows)) {}
        Hidden(Hidden &&other) noexcept : m_windows(std::exchange(other.m_windows, {})) {}
        Hidden &operator=(Hidden &&other) noexcept;
        Hidden(const Hidden &) = delete;
        Hidden &operator=(const Hidden &) = delete;
        ~Hidden() { restore(); }
        /// Shows the panels again now; later calls do nothing.
        void restore();
        [[nodiscard]] qsizetype count() const { return m_windows.size(); }

    private:
        QList<QPointer<QWindow>> m_windows;
    };

    /// The registry every panel and the capture service share.
    static X11CaptureExclusion &shared();

    /// Leaves `window` (a panel's QWidget::windowHandle()) out of every
    /// capture while it exists. Registering twice changes nothing.
    void exclude(QWindow *window);

    /// Hides the registered windows that are showing and resumes once the X
    /// server has unmapped each of them and the window manager's frame around
    /// it, polling `connection` every few milliseconds for at most 0.25 s.
    [[nodiscard]] QCoro::Task<Hidden> hideExcluded(X11Connection &connection, Clock &clock);

private:
    QList<QPointer<QWindow>> m_windows;
};

} // namespace glimpsehold
