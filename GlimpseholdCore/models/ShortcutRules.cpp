/*
 * Checks a key combination against a fixed sequence of rules and returns the first one broken, or
 * nullopt when it passes them all. The typing rules look at the combination alone; the later
 * checks compare it with a built-in table and with the list the caller supplies.
 */
#include "models/ShortcutRules.h"

#include "models/KeyCodes.h"

namespace glimpsehold::ShortcutRules {

const QList<ReservedShortcut> &reserved()
{
    using M = KeyCombo::Modifiers;
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Each row stands for one exact combination: key code 20 has one row with shift and
    // command and another with control added.
    static const QList<ReservedShortcut> rows = {
        {{20, {M::shift, M::command}}, u"Screenshot"_qs},
        {{21, {M::shift, M::command}}, u"Screenshot"_qs},
        {{23, {M::shift, M::command}}, u"Screenshot"_qs},
        {{22, {M::shift, M::command}}, u"Screenshot"_qs},
        {{20, {M::control, M::shift, M::command}}, u"Screenshot"_qs},
        {{21, {M::control, M::shift, M::command}}, u"Screenshot"_qs},
        {{22, {M::control, M::shift, M::command}}, u"Screenshot"_qs},
        {{49, {M::command}}, u"desktop search"_qs},
        {{49, {M::control}}, u"Input Sources"_qs},
        {{49, {M::control, M::command}}, u"Emoji & Symbols"_qs},
        {{48, {M::command}}, u"App Switcher"_qs},
        {{50, {M::command}}, u"Window Switching"_qs},
        {{12, {M::command}}, u"Quit"_qs},
        {{13, {M::command}}, u"Close Window"_qs},
        {{4, {M::command}}, u"Hide"_qs},
        {{46, {M::command}}, u"Minimize"_qs},
        {{12, {M::control, M::command}}, u"Lock Screen"_qs},
        {{53, {M::option, M::command}}, u"Force Quit"_qs},
    };
    return rows;
}

QString systemShortcutsName()
{
    return u"the desktop’s keyboard shortcuts"_qs;
}

std::optional<ShortcutProblem> typingProblem(const KeyCombo &combo)
{
    // A modifier key first: ⌘ held alone must not read as "needs ⌘ or ⌃".
    if (KeyCodes::modifierKeys().contains(combo.keyCode))
        return ShortcutProblem::modifierOnly();
    // One of the two is enough: control alone passes, while shift with option is refused.
    if (combo.modifiers.isDisjoint(KeyCombo::Modifiers::command | KeyCombo::Modifiers::control))
        return ShortcutProblem::needsCommandOrControl();
    return std::nullopt;
}

std::optional<ShortcutProblem> problem(const KeyCombo &combo, const QList<KeyCombo> &systemShortcuts)
{
    if (auto typing = typingProblem(combo))
        return typing;
    for (const ReservedShortcut &row : reserved()) {
        if (row.combo == combo)
            return ShortcutProblem::reservedBySystem(row.name);
    }
    // The caller's list carries no names, so a match gets the general one. A combination also in
    // the table has already returned with its specific name.
    if (systemShortcuts.contains(combo))
        return ShortcutProblem::reservedBySystem(systemShortcutsName());
    return std::nullopt;
}

} // namespace glimpsehold::ShortcutRules
