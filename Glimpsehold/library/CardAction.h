#pragma once

#include <QList>
#include <QString>

#include <functional>

namespace glimpsehold {

/// One command offered on a screenshot: a context-menu item, an accessibility
/// action, and for the destructive one the Delete keys' target. Lists of them
/// are built fresh each time a menu or a key needs them, so an action that
/// depends on changing state (text recognised since) is there when it applies.
struct CardAction {
    enum class Role { normal, destructive };

    QString title; // shown as it stands
    Role role = Role::normal;
    std::function<void()> perform;
    /// Offered but not to be run now (a restore of the same file is running).
    bool isEnabled = true;

    /// The first destructive action, none when the list has none.
    [[nodiscard]] static const CardAction *firstDestructive(const QList<CardAction> &actions)
    {
        for (const CardAction &action : actions) {
            if (action.role == Role::destructive)
                return &action;
        }
        return nullptr;
    }
};

} // namespace glimpsehold
