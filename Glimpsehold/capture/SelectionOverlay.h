#pragma once

#include "platform/time/Clock.h"
#include "services/capture/SelectionOverlayPresenting.h"

#include <QObject>
#include <QPointer>
#include <QScreen>

#include <coroutine>
#include <memory>
#include <optional>

namespace glimpsehold {

class OverlayPanel;

/// The full-screen overlay on which the user picks a window or drags an
/// area: one panel per screen, each showing its part of the frozen snapshot
/// dimmed, with the window under the pointer or the dragged area lit. Escape
/// and a right click cancel. One instance serves every capture.
class SelectionOverlay final : public QObject, public SelectionOverlayPresenting {
    Q_OBJECT
public:
    using Mode = OverlayMode;
    using Selection = OverlaySelection;

    /// One presentation's state, shared by its panels.
    struct State {
        Mode mode;
        ScreenSnapshot snapshot;
        std::optional<QPointF> dragStart;   // global logical points
        std::optional<QPointF> dragCurrent;
        QPointer<QScreen> dragScreen;       // the screen the drag began on
        std::optional<WindowCandidate> hovered;
    };

    /// How often, and how long, the keyboard is asked for while another
    /// client holds it.
    static constexpr Duration keyboardRetryInterval = std::chrono::milliseconds(20);
    static constexpr int keyboardAttempts = 100;

    explicit SelectionOverlay(Clock &clock = Clock::shared(), QObject *parent = nullptr);
    /// Ends a waiting select() with none before it returns.
    ~SelectionOverlay() override;

    [[nodiscard]] QCoro::Task<std::optional<Selection>> select(Mode mode, ScreenSnapshot snapshot) override;

    /// The panels on show, in screen order; empty between presentations.
    [[nodiscard]] QList<OverlayPanel *> panels() const;
    /// Whether the key panel holds the keyboard.
    [[nodiscard]] bool hasKeyboard() const { return m_hasKeyboard; }

private:
    struct Waiting;

    void present(Mode mode, ScreenSnapshot snapshot);
    void finish(std::optional<Selection> selection);
    void grabKeyboard(int attemptsLeft);

    Clock &m_clock;
    QList<QPointer<OverlayPanel>> m_panels;
    QPointer<OverlayPanel> m_keyPanel;
    std::shared_ptr<State> m_state; // set while presenting
    Waiting *m_waiting = nullptr;   // the select() call to resume
    bool m_hasKeyboard = false;
    Clock::TimerId m_keyboardRetry = 0;
};

} // namespace glimpsehold
