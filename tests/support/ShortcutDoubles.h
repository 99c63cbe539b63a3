#pragma once

#include "models/ShortcutProblem.h"
#include "RawDefaults.h"
#include "services/shortcut/GlobalHotKey.h"

#include <QSet>
#include <QVariantMap>

namespace glimpsehold::test {

/// A hot key without a display: combinations in `heldElsewhere` are refused as
/// another program's, and press() delivers a press as the event loop would.
class FakeGlobalHotKey final : public GlobalHotKey {
public:
    void registerCombo(const KeyCombo &combo) override
    {
        unregister();
        if (heldElsewhere.contains(combo))
            throw ShortcutProblem::inUseByAnotherApp();
        m_registered = combo;
    }
    void unregister() override { m_registered.reset(); }
    std::optional<KeyCombo> registered() const override { return m_registered; }

    void press() const { deliverPress(); }
    /// The grab goes, as after a keyboard change that could not be grabbed again.
    void loseRegistration(const ShortcutProblem &problem)
    {
        m_registered.reset();
        reportLoss(problem);
    }

    QSet<KeyCombo> heldElsewhere;

private:
    std::optional<KeyCombo> m_registered;
};

} // namespace glimpsehold::test
