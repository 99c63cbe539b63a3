/*
 * Sorts a key press by its mapped combination: none keeps the recorder listening, Escape alone
 * cancels, and the rest, Escape with a modifier included, is recorded.
 */
#include "services/shortcut/RecorderKeys.h"

#include "models/KeyCodes.h"
#include "models/KeyMapping.h"

namespace glimpsehold::RecorderKeys {

Outcome outcome(int qtKey, Qt::KeyboardModifiers qtModifiers)
{
    const auto combo = KeyMapping::combo(qtKey, qtModifiers);
    if (!combo)
        return {};
    if (combo->keyCode == KeyCodes::escape && combo->modifiers.isEmpty())
        return {Outcome::Kind::cancel, std::nullopt};
    return {Outcome::Kind::record, combo};
}

} // namespace glimpsehold::RecorderKeys
