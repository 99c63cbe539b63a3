#pragma once

class QMenu;

namespace glimpsehold {

/// Empties a menu that is filled afresh each time it opens. QMenu::clear()
/// deletes only the actions: the submenus and action groups of the last
/// filling are deleted here too, so nothing piles up from opening to opening.
void clearForRefill(QMenu *menu);

} // namespace glimpsehold
