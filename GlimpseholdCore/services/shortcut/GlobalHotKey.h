#pragma once

#include "models/KeyCombo.h"
#include "models/ShortcutProblem.h"

#include <functional>
#include <optional>

namespace glimpsehold {

/// The one system-wide shortcut of the app: holds at most one registered
/// combination and runs `action` on the GUI thread, once per press, after the
/// press has been handled. Implementations: X11GlobalHotKey, and fakes in tests.
class GlobalHotKey {
public:
    using Action = std::function<void()>;

    virtual ~GlobalHotKey() = default;

    /// Gives up the current registration, then registers `combo`. Throws
    /// ShortcutProblem (inUseByAnotherApp when another program holds it); after
    /// a throw nothing is registered.
    virtual void registerCombo(const KeyCombo &combo) = 0;
    /// Gives up the registration; harmless when there is none.
    virtual void unregister() = 0;
    /// The combination registered right now.
    [[nodiscard]] virtual std::optional<KeyCombo> registered() const = 0;

    /// What a press runs. May be replaced at any time: a press runs the action
    /// stored when its delivery comes round.
    void setAction(Action action) { m_action = std::move(action); }
    [[nodiscard]] const Action &action() const { return m_action; }

    /// Told, on the GUI thread, when the registration is lost by itself (the
    /// keyboard changed and the combination could not be grabbed again);
    /// nothing is registered then.
    using LossHandler = std::function<void(const ShortcutProblem &)>;
    void setOnRegistrationLost(LossHandler handler) { m_onLost = std::move(handler); }

protected:
    /// Runs the current action, if any. Implementations call it from the event
    /// loop, never from inside their own event handling.
    void deliverPress() const
    {
        const Action action = m_action; // the action may replace itself
        if (action)
            action();
    }
    /// Tells the loss handler, if any; called as deliverPress() is.
    void reportLoss(const ShortcutProblem &problem) const
    {
        const LossHandler handler = m_onLost;
        if (handler)
            handler(problem);
    }

private:
    Action m_action;
    LossHandler m_onLost;
};

} // namespace glimpsehold
