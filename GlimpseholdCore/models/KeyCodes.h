#pragma once

#include <QSet>
#include <QString>

namespace glimpsehold::KeyCodes {

// The stored key positions of the ANSI layout: what the settings hold, kept
// so that stored shortcuts read back. KeyMapping turns them into X keys.
inline constexpr quint32 s = 1;
inline constexpr quint32 escape = 53;
inline constexpr quint32 deleteKey = 51; // Backspace on a PC keyboard

/// The modifier keys themselves (54 to 63): never a shortcut's key.
[[nodiscard]] const QSet<quint32> &modifierKeys();

/// The key's glyph-style name ("S", "↩", "F5"), or "Key N" for a code with no name.
[[nodiscard]] QString name(quint32 keyCode);

} // namespace glimpsehold::KeyCodes
