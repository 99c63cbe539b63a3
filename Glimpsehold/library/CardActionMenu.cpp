/*
 * Turns each card action into a menu item with its title, enabled state and callback, and notes on
 * the item whether it is destructive. That note, a dynamic property, links building and painting:
 * initStyleOption() reads it through isDestructive(), so the menu needs no list of actions of its
 * own.
 */
#include "library/CardActionMenu.h"

#include "looks/ThemeLook.h"

#include <QStyleOptionMenuItem>

namespace glimpsehold {

namespace {
const char *const destructiveProperty = "glimpsehold.destructive";
} // namespace

CardActionMenu::CardActionMenu(const QList<CardAction> &actions, QWidget *parent) : QMenu(parent)
{
    for (const CardAction &action : actions) {
        // Shown as it stands: "Name & Save…" has no mnemonic.
        QAction *item = addAction(QString(action.title).replace(u'&', u"&&"_qs));
        item->setProperty(destructiveProperty, action.role == CardAction::Role::destructive);
        item->setEnabled(action.isEnabled);
        // The connection keeps its own copy of the function, so the caller's list may go once the
        // menu is built.
        connect(item, &QAction::triggered, this, action.perform);
    }
}

bool CardActionMenu::isDestructive(const QAction *action)
{
    return action->property(destructiveProperty).toBool();
}

void CardActionMenu::initStyleOption(QStyleOptionMenuItem *option, const QAction *action) const
{
    QMenu::initStyleOption(option, action);
    if (!isDestructive(action) || !action->isEnabled())
        return;
    // Highlighted text keeps the style's own colour, readable on the highlight.
    const QColor warning = ThemeLook(this).destructive();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        // Styles differ in the role they draw menu text with, so all three are set.
        for (const QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
            option->palette.setColor(group, role, warning);
    }
}

} // namespace glimpsehold
