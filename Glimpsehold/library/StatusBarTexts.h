#pragma once

#include "models/AppTheme.h"
#include "models/AppearancePreference.h"
#include "models/KeyCombo.h"
#include "services/library/LibraryModel.h"

#include <QString>

#include <optional>

/// The words of the library window's status bar and its undo chip. Counts
/// are plain digits, never grouped: "1234 to name".
namespace glimpsehold::StatusBarTexts {

/// What assistive technology reads for a count chip: "3 to name".
[[nodiscard]] QString countChip(qsizetype count, const QString &label);
/// "Reading text · 3".
[[nodiscard]] QString recognitionProgress(qsizetype pending);
/// "3 missing".
[[nodiscard]] QString missingFiles(qsizetype count);

/// The shortcut the chooser shows: the capture shortcut's label while the
/// system holds it, else none.
[[nodiscard]] std::optional<QString> chooserShortcut(bool shortcutActive, const KeyCombo &combo);
/// "Capture Ctrl+Alt+Super+S", or "Capture" without a shortcut.
[[nodiscard]] QString captureButton(const std::optional<QString> &shortcut);

/// The theme menu's title: the theme's name, or under the native theme the
/// light or dark preference ("System", "Light", "Dark").
[[nodiscard]] QString themeMenuTitle(AppTheme theme, AppearancePreference preference);
/// "Color theme: Espresso", also under the native theme.
[[nodiscard]] QString themeMenuAccessibleName(AppTheme theme);

/// "Removed 3 screenshots", "1 screenshot deleted in the file manager".
[[nodiscard]] QString undoMessage(qsizetype count, LibraryModel::RemovalReason reason);
[[nodiscard]] QString undoSymbol(LibraryModel::RemovalReason reason);
[[nodiscard]] QString undoHelp(LibraryModel::RemovalReason reason);
/// The title of the alert for an undo that failed.
[[nodiscard]] QString undoFailedTitle();

} // namespace glimpsehold::StatusBarTexts
