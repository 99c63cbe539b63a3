#pragma once

#include "models/KeyCombo.h"
#include "persistence/PreferenceStore.h"

namespace glimpsehold {

/// The global shortcut's persisted settings.
struct ShortcutPreferences {
    KeyCombo combo = KeyCombo::defaultCapture();
    bool isEnabled = true;
    friend bool operator==(const ShortcutPreferences &, const ShortcutPreferences &) = default;
};

/// Reads and writes ShortcutPreferences: "captureShortcut" holds the
/// combination as JSON data, "captureShortcutEnabled" the switch.
class ShortcutPreferencesStore : public PreferenceStore {
public:
    using PreferenceStore::PreferenceStore;

    /// Absent or unreadable values fall back to ⌃⌥⌘S and enabled, silently.
    /// So does a stored combination that would swallow ordinary typing (no ⌘
    /// or ⌃, or a modifier key as the key): it would be grabbed system-wide.
    [[nodiscard]] ShortcutPreferences load() const;
    void save(const ShortcutPreferences &preferences);
};

} // namespace glimpsehold
