/*
 * Maps key presses to finder actions and works out where an arrow step lands, keeping no state
 * between calls.
 */
#include "services/folderfinder/FolderFinderKeys.h"

#include <algorithm>

namespace glimpsehold::FolderFinderKeys {

Action action(int key, Qt::KeyboardModifiers modifiers)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return modifiers.testFlag(Qt::ControlModifier) ? Action::reveal : Action::choose;
    case Qt::Key_Up: return Action::moveUp;
    case Qt::Key_Down: return Action::moveDown;
    case Qt::Key_Escape: return Action::cancel;
    // Compared exactly, unlike the flag test for Return, so Ctrl+Shift+K does not toggle.
    case Qt::Key_K: return modifiers == Qt::ControlModifier ? Action::toggle : Action::none;
    default: return Action::none;
    }
}

int moved(int selection, int step, qsizetype rowCount)
{
    if (rowCount <= 0)
        return selection;
    // Widened before adding so the sum can't overflow an int; with 5 rows, a step of 1 from row 4
    // gives 5 and is held at 4.
    return int(std::clamp<qsizetype>(qsizetype(selection) + step, 0, rowCount - 1));
}

} // namespace glimpsehold::FolderFinderKeys
