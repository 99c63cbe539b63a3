#pragma once

#include "models/KeyCombo.h"

#include <Qt>

#include <optional>

/// What a key press means while the shortcut recorder listens.
namespace glimpsehold::RecorderKeys {

struct Outcome {
    enum class Kind {
        keepListening, // a modifier pressed on its own, or a key no shortcut can hold
        cancel,        // Escape with no modifier
        record,
    };
    Kind kind = Kind::keepListening;
    std::optional<KeyCombo> combo; // set for `record`

    friend bool operator==(const Outcome &, const Outcome &) = default;
};

/// Qt reports Ctrl, Shift, Alt and Super pressed on their own as key presses;
/// they only begin a combination, so they keep the recorder listening.
[[nodiscard]] Outcome outcome(int qtKey, Qt::KeyboardModifiers qtModifiers);

} // namespace glimpsehold::RecorderKeys
