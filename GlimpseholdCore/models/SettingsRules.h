#pragma once

#include "models/AppTheme.h"
#include "models/KeyCombo.h"
#include "models/ShortcutProblem.h"

#include <QString>

#include <optional>

namespace glimpsehold {

/// What the Settings window shows and allows, decided from the settings'
/// current values alone, so the window only shows the answers.
namespace SettingsRules {

/// "Selected: Midnight. Changes apply immediately and are remembered."
[[nodiscard]] QString selectedThemeCaption(AppTheme theme);

/// A palette brings its own light or dark look, so the native appearance
/// applies only under the native theme.
[[nodiscard]] bool appearancePickerEnabled(AppTheme theme);
/// The caption under the appearance picker: what it does, or why it is off.
[[nodiscard]] QString appearanceCaption(AppTheme theme);

/// Reset has nothing to do when the default shortcut is in place and
/// registered without a problem; with a problem it registers the default again.
[[nodiscard]] bool resetEnabled(const KeyCombo &combo, const std::optional<ShortcutProblem> &problem);

/// The one note under the shortcut row, problems first.
struct ShortcutNote {
    enum class Kind { none, problem, instruction };
    Kind kind = Kind::none;
    QString text;
    friend bool operator==(const ShortcutNote &, const ShortcutNote &) = default;
};
[[nodiscard]] ShortcutNote shortcutNote(bool isEnabled, const KeyCombo &combo,
                                        const std::optional<ShortcutProblem> &problem);

/// What text recognition does, and how many screenshots still wait for it.
[[nodiscard]] QString textRecognitionStatus(int pendingCount);

/// The Screen Recording row: with the permission it only says so; without
/// it, it says that the session refuses, and what would allow it.
struct PermissionRow {
    QString label;
    QString symbol;
    bool isWarning = false;
    QString caption; // empty when there is nothing more to say
    friend bool operator==(const PermissionRow &, const PermissionRow &) = default;
};
[[nodiscard]] PermissionRow permissionRow(bool hasScreenRecording);

} // namespace SettingsRules
} // namespace glimpsehold
