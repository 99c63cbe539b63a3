/*
 * Turns one key press into choose, cancel or ignore by tests whose order matters: Escape comes
 * first, so neither a modifier nor a repeat can block it.
 */
#include "services/capture/ChooserKeys.h"

#include "models/KeyCodes.h"

namespace glimpsehold::ChooserKeys {

ChooserKeyAction action(const std::optional<QString> &characters, quint32 keyCode, KeyCombo::Modifiers modifiers,
                        bool isRepeat)
{
    using M = KeyCombo::Modifiers;
    if (keyCode == KeyCodes::escape)
        return ChooserKeyAction::cancel();
    const M blocking{M::command, M::option, M::control};
    if (!modifiers.isDisjoint(blocking) || isRepeat || !characters)
        return ChooserKeyAction::ignore();
    const QString lowered = characters->toLower();
    // front() below needs at least one character.
    if (lowered.isEmpty())
        return ChooserKeyAction::ignore();
    for (const CaptureMode mode : allCases<CaptureMode>()) {
        // Only the first character counts, lowered on both sides: Shift+S gives "S", compared as
        // "s".
        if (lowered.front() == key(mode).toLower())
            return ChooserKeyAction::choose(mode);
    }
    return ChooserKeyAction::ignore();
}

} // namespace glimpsehold::ChooserKeys
