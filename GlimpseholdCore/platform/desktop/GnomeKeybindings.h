#pragma once

#include <QStringList>

namespace glimpsehold::GnomeKeybindings {

/// Every accelerator GNOME's keybinding settings hold right now ("<Super>space",
/// "disabled", ""), window-manager, shell, media keys and custom ones alike,
/// read in-process through GSettings. A schema that isn't installed adds nothing.
[[nodiscard]] QStringList accelerators();

} // namespace glimpsehold::GnomeKeybindings
