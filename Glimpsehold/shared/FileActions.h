#pragma once

#include <QString>
#include <QStringList>

#include <optional>

/// The dialogs the library window runs: locating a missing screenshot and
/// confirming a move to the Trash. Both block until answered.
namespace glimpsehold::FileActions {

/// Asks for one image, opening in `startingIn` when that folder still exists.
[[nodiscard]] std::optional<QString> chooseImage(const std::optional<QString> &startingIn);

/// Asks before `count` screenshots go to the Trash; `savedFiles` of their
/// saved PNGs go too (only while file-manager sync is on). True to go ahead.
[[nodiscard]] bool confirmTrash(int count, int savedFiles);

} // namespace glimpsehold::FileActions

/// The dialog behind "Import Images…".
namespace glimpsehold::ImportPanel {

/// The chosen image files in the dialog's order; empty when cancelled.
[[nodiscard]] QStringList chooseImages();

} // namespace glimpsehold::ImportPanel
