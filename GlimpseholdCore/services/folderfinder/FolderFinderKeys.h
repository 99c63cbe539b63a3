#pragma once

#include <Qt>
#include <QtGlobal>

/// The folder finder's keys, as its search field hears them.
namespace glimpsehold::FolderFinderKeys {

enum class Action {
    none,     // the field's own (typing, moving the cursor)
    choose,   // Return: reveal the highlighted folder in the library window
    reveal,   // Ctrl+Return: show it in the file manager
    moveUp,   // ↑
    moveDown, // ↓
    cancel,   // Esc: close the finder
    toggle,   // Ctrl+K, as everywhere in the app: closes the finder, or opens it again while it fades
};

/// Ctrl among the modifiers turns Return into reveal; other modifiers leave
/// Return, the arrows and Esc as they are. The keypad's Enter is Return.
[[nodiscard]] Action action(int key, Qt::KeyboardModifiers modifiers);

/// The highlighted row after a step of the arrow keys: held at the first and
/// the last row (no wrap), unchanged when nothing is listed.
[[nodiscard]] int moved(int selection, int step, qsizetype rowCount);

} // namespace glimpsehold::FolderFinderKeys
