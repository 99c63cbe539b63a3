#pragma once

#include "models/KeyCombo.h"

namespace glimpsehold {

/// The global shortcut's persisted settings.
struct ShortcutPreferences {
    KeyCombo combo = KeyCombo::defaultCapture();
    bool isEnabled = true;
    friend bool operator==(const ShortcutPreferences &, const ShortcutPreferences &) = default;
};

} // namespace glimpsehold
