/*
 * Clears the actions first, then deletes leftover direct children from a copied list, because each
 * deletion changes children().
 */
#include "shared/MenuFilling.h"

#include <QActionGroup>
#include <QMenu>

namespace glimpsehold {

void clearForRefill(QMenu *menu)
{
    menu->clear();
    const QObjectList children = menu->children();
    for (QObject *child : children) {
        if (qobject_cast<QMenu *>(child) || qobject_cast<QActionGroup *>(child))
            delete child;
    }
}

} // namespace glimpsehold
