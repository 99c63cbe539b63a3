#pragma once

class QWidget;

namespace glimpsehold::TrayHitTesting {

/// Marks a control whose clicks keep the tray's selection (the footer's and
/// the form's buttons); a click anywhere else inside the tray clears it.
void keepSelection(QWidget *control);

/// Whether a left click on `hit` (the deepest widget under the pointer, none
/// on the panel's own background) keeps the selection: it lies on a tile or
/// on a marked control.
[[nodiscard]] bool preservesSelection(const QWidget *hit);

} // namespace glimpsehold::TrayHitTesting
