/*
 * Puts one panel on each screen and suspends the calling coroutine until a pick or a cancel comes
 * back. select() leads to present(), which builds the shared state and points the panels'
 * callbacks here: a change goes out again as refresh() on the panels on show, and a result goes to
 * finish(). finish() first takes the presentation down and then has the caller resumed through the
 * event loop. m_state marks a presentation as running, while m_waiting points into the suspended
 * coroutine and is cleared before that coroutine is resumed.
 */
#include "capture/SelectionOverlay.h"

#include "capture/OverlayPanel.h"
#include "platform/x11/DisplayIdentity.h"

#include <QCursor>
#include <QDebug>
#include <QGuiApplication>
#include <QWindow>

namespace glimpsehold {

/// The suspended select() call; lives in its coroutine frame until resumed.
struct SelectionOverlay::Waiting {
    SelectionOverlay &overlay;
    std::coroutine_handle<> handle;
    // Filled by finish() before the resume. The destructor resumes without filling it, which the
    // caller receives as no pick.
    std::optional<Selection> selection;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> suspended)
    {
        handle = suspended;
        overlay.m_waiting = this;
    }
    std::optional<Selection> await_resume() { return std::move(selection); }
};

SelectionOverlay::SelectionOverlay(Clock &clock, QObject *parent) : QObject(parent), m_clock(clock) {}

SelectionOverlay::~SelectionOverlay()
{
    m_clock.cancel(m_keyboardRetry);
    // No parent is passed to the panels, so they are deleted here. An entry whose panel is already
    // gone reads as null, and deleting null does nothing.
    for (const QPointer<OverlayPanel> &panel : std::as_const(m_panels))
        delete panel;
    // The waiting select() ends now, with none: later there is no one to resume it.
    if (Waiting *waiting = std::exchange(m_waiting, nullptr))
        waiting->handle.resume();
}

QCoro::Task<std::optional<SelectionOverlay::Selection>> SelectionOverlay::select(Mode mode, ScreenSnapshot snapshot)
{
    if (m_state)
        co_return std::nullopt; // another select() waits; leave it be
    present(std::move(mode), std::move(snapshot));
    std::optional<Selection> selection = co_await Waiting{*this, {}, {}};
    co_return selection;
}

// Leaves out panels that were destroyed in the meantime, so callers need no null check.
QList<OverlayPanel *> SelectionOverlay::panels() const
{
    QList<OverlayPanel *> panels;
    for (const QPointer<OverlayPanel> &panel : m_panels) {
        if (panel)
            panels.append(panel);
    }
    return panels;
}

void SelectionOverlay::present(Mode mode, ScreenSnapshot snapshot)
{
    m_state = std::make_shared<State>(State{std::move(mode), std::move(snapshot), {}, {}, {}, {}});
    // The callbacks hold this guard instead of a bare pointer, so a call that comes after the
    // overlay is gone does nothing.
    QPointer<SelectionOverlay> guard(this);
    for (QScreen *screen : QGuiApplication::screens()) {
        auto *panel = new OverlayPanel(screen, m_state);
        panel->onFinish = [guard](std::optional<Selection> selection) {
            if (guard)
                guard->finish(std::move(selection));
        };
        panel->onChange = [guard] {
            if (!guard)
                return;
            for (OverlayPanel *each : guard->panels())
                each->refresh();
        };
        m_panels.append(panel);
    }
    OverlayPanel *keyPanel = nullptr;
    const QScreen *underMouse = DisplayIdentity::underMouse();
    for (OverlayPanel *panel : panels()) {
        // show() also creates the native window whose handle grabKeyboard() asks for, so it has to
        // come before the grab.
        panel->show();
        if (!keyPanel && panel->overlayScreen() == underMouse)
            keyPanel = panel;
    }
    // With no panel matching the screen under the mouse, the first one takes the keyboard.
    if (!keyPanel && !m_panels.isEmpty())
        keyPanel = m_panels.first();
    if (!keyPanel)
        return;
    m_keyPanel = keyPanel;
    keyPanel->raise();
    keyPanel->setFocus(Qt::ActiveWindowFocusReason);
    grabKeyboard(keyboardAttempts);
    // The window under a resting pointer is looked up now, so the highlight does not wait for the
    // first mouse move.
    if (m_state->mode.kind == Mode::Kind::window)
        keyPanel->updateHovered(QCursor::pos());
}

// Tries once and schedules the next try with one attempt fewer. Starting from 100, the tries are
// 20 ms apart, so 99 waits, about 1.98 s, pass before the call with 1 left gives up and warns.
void SelectionOverlay::grabKeyboard(int attemptsLeft)
{
    // The timer that led here has fired. Zero stands for no pending retry, so finish() does not
    // cancel a spent id.
    m_keyboardRetry = 0;
    QWindow *window = m_keyPanel ? m_keyPanel->windowHandle() : nullptr;
    if (!window)
        return;
    // Another client (a menu, a held shortcut of another program) may hold
    // the keyboard for a moment; Escape must still reach us once it lets go.
    if (window->setKeyboardGrabEnabled(true)) {
        m_hasKeyboard = true;
        return;
    }
    if (attemptsLeft <= 1) {
        qWarning() << "The selection overlay could not take the keyboard; a right click cancels it.";
        return;
    }
    QPointer<SelectionOverlay> guard(this);
    m_keyboardRetry = m_clock.schedule(keyboardRetryInterval, [guard, attemptsLeft] {
        if (guard)
            guard->grabKeyboard(attemptsLeft - 1);
    });
}

void SelectionOverlay::finish(std::optional<Selection> selection)
{
    // The first call resets m_state, so a second result from the same presentation ends here.
    if (!m_state)
        return;
    m_clock.cancel(std::exchange(m_keyboardRetry, 0));
    // The grab is released while the key panel still has its window, before the loop below closes
    // it.
    if (m_hasKeyboard && m_keyPanel && m_keyPanel->windowHandle())
        m_keyPanel->windowHandle()->setKeyboardGrabEnabled(false);
    m_hasKeyboard = false;
    m_keyPanel = nullptr;
    // Taking the list out first makes panels() return an empty list while the panels close.
    for (const QPointer<OverlayPanel> &panel : std::exchange(m_panels, {})) {
        if (!panel)
            continue;
        panel->onFinish = nullptr;
        panel->onChange = nullptr;
        panel->close();
        panel->deleteLater();
    }
    m_state.reset();
    Waiting *waiting = std::exchange(m_waiting, nullptr);
    if (!waiting)
        return;
    waiting->selection = std::move(selection);
    // Resumed from the event loop, not from inside the panel's event handler.
    const std::coroutine_handle<> handle = waiting->handle;
    QMetaObject::invokeMethod(this, [handle] { handle.resume(); }, Qt::QueuedConnection);
}

} // namespace glimpsehold
