#pragma once

#include "models/KeyCombo.h"
#include "models/ShortcutProblem.h"

#include <QList>
#include <QString>

#include <optional>

/// Whether a combination may become the global capture shortcut.
namespace glimpsehold::ShortcutRules {

struct ReservedShortcut {
    KeyCombo combo;
    QString name; // what the system uses it for, as the refusal names it
};

/// The combinations the system keeps for itself, in the order they are checked.
[[nodiscard]] const QList<ReservedShortcut> &reserved();

/// What a refusal names when the desktop's own settings hold the combination.
[[nodiscard]] QString systemShortcutsName();

/// The rules that keep ordinary typing safe: a real key (not a modifier key)
/// and ⌘ or ⌃ held with it. A grab that breaks them would swallow that key in
/// every program.
[[nodiscard]] std::optional<ShortcutProblem> typingProblem(const KeyCombo &combo);

/// The first rule the combination breaks: the typing rules, then the reserved
/// list, then the desktop's enabled shortcuts (exact key code and modifier bits).
[[nodiscard]] std::optional<ShortcutProblem> problem(const KeyCombo &combo,
                                                     const QList<KeyCombo> &systemShortcuts);

} // namespace glimpsehold::ShortcutRules
