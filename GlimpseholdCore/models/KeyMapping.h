#pragma once

#include "models/KeyCombo.h"

#include <QStringView>
#include <Qt>

#include <optional>

/// The one translation between stored key codes and what X11 and Qt speak.
/// Modifiers follow Qt's convention: ⌘ is Ctrl, ⌃ is Super, ⌥ is Alt.
namespace glimpsehold::KeyMapping {

/// The X key symbol of a named key (the unshifted symbol: XK_s for S).
[[nodiscard]] std::optional<quint32> keySymbol(quint32 keyCode);
/// The key code of an X key symbol; upper- and lower-case letters alike.
[[nodiscard]] std::optional<quint32> keyCode(quint32 keySymbol);
/// The key symbol an X key-symbol name stands for ("Page_Up", "space", "t"),
/// as desktop settings write them; only keys that have a key code.
[[nodiscard]] std::optional<quint32> keySymbolNamed(QStringView name);

/// ⌘ for Ctrl, ⌃ for Super (Meta), ⌥ for Alt, ⇧ for Shift; other bits ignored.
[[nodiscard]] KeyCombo::Modifiers modifiers(Qt::KeyboardModifiers qtModifiers);
/// The combination a Qt key press stands for. A shifted symbol of the US
/// layout ("!", "?") is its key with ⇧. None for keys without a code (keypad,
/// media, the modifier keys themselves).
[[nodiscard]] std::optional<KeyCombo> combo(int qtKey, Qt::KeyboardModifiers qtModifiers);

} // namespace glimpsehold::KeyMapping
