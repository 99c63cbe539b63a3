#pragma once

#include "models/ShortcutProblem.h"
#include "platform/UserDefaults.h"
#include "services/GlobalHotKey.h"

#include <QSet>
#include <QVariantMap>

namespace glimpsehold::test {

/// Settings in memory, as the stores see them through the seam.
class MemoryDefaults final : public UserDefaults {
public:
    QVariant object(const QString &key) const override { return values.value(key); }
    void remove(const QString &key) override { values.remove(key); }

    QVariantMap values;

protected:
    void store(const QString &key, const QVariant &value) override { values.insert(key, value); }
};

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

    QSet<KeyCombo> heldElsewhere;

private:
    std::optional<KeyCombo> m_registered;
};

} // namespace glimpsehold::test
