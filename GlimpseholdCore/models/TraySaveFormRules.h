#pragma once

#include <QString>

#include <optional>

namespace glimpsehold {

/// The words and measures of the tray's inline Name & Save form for one
/// capture or several under a shared name. The form's height in the tray
/// (TraySaveSession::contentHeight) adds up the same folder-list height.
namespace TraySaveFormRules {

/// "Save screenshot", or "Save 4 screenshots".
[[nodiscard]] QString title(qsizetype captureCount);
[[nodiscard]] QString namePlaceholder(qsizetype captureCount);
[[nodiscard]] QString nameAccessibleName(qsizetype captureCount);
/// Without a folder the Save button asks for one first.
[[nodiscard]] QString saveButtonTitle(bool hasDestination);
/// "Screenshot saved", or "3 screenshots saved".
[[nodiscard]] QString successTitle(int savedCount);

/// The folder list: 38 for the "Choose a folder" button alone, else 32-point
/// rows 4 apart, scrolling beyond 88 (two rows and part of a third).
[[nodiscard]] qreal folderListHeight(qsizetype folderCount);
/// Whether the row of `folder` carries the check mark: paths compared as text.
[[nodiscard]] bool isSelected(const std::optional<QString> &destination, const QString &folder);
/// While saving or choosing a folder the editor takes no input.
[[nodiscard]] bool isEditorEnabled(bool isSaving, bool isChoosingFolder);

/// A folder row's two lines: the folder's name and the folder it is in.
[[nodiscard]] QString folderName(const QString &folder);
[[nodiscard]] QString parentPath(const QString &folder);

} // namespace TraySaveFormRules

} // namespace glimpsehold
