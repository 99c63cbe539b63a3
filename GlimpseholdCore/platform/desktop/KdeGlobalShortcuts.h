#pragma once

#include <QString>

namespace glimpsehold::KdeGlobalShortcuts {

/// The text of KDE's global shortcut settings (kglobalshortcutsrc in the
/// user's config folder); empty when there is none.
[[nodiscard]] QString configText();

} // namespace glimpsehold::KdeGlobalShortcuts
