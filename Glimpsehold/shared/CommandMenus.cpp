/*
 * Fills menus the caller owns and connects their items to the app's controllers. The two fill
 * functions rebuild a menu from the current state on each call, while addCaptureItems() adds its
 * items once and refreshes them whenever the menu opens. The item handlers hold plain references,
 * so the controller or capture place must outlive the menu.
 */
#include "shared/CommandMenus.h"

#include "looks/AppearanceController.h"
#include "services/library/LibraryModel.h"
#include "shared/CapturePlace.h"
#include "shared/FileActions.h"
#include "shared/MenuFilling.h"

#include <QActionGroup>
#include <QMenu>

namespace glimpsehold::CommandMenus {

void fillThemeMenu(QMenu *menu, AppearanceController &appearance)
{
    clearForRefill(menu);
    // The group is exclusive by default, so checking one theme unchecks the previous one.
    auto *group = new QActionGroup(menu);
    const AppTheme current = appearance.theme();
    for (const AppTheme theme : allCases<AppTheme>()) {
        auto *action = menu->addAction(title(theme));
        action->setCheckable(true);
        action->setChecked(theme == current);
        action->setActionGroup(group);
        // Uses triggered, not toggled: toggled would also fire for the item that loses its check.
        QObject::connect(action, &QAction::triggered, menu, [&appearance, theme] { appearance.setTheme(theme); });
    }
}

void fillAppearanceMenu(QMenu *menu, AppearanceController &appearance)
{
    clearForRefill(menu);
    // A palette fixes light or dark by itself.
    menu->setEnabled(appearance.theme() == AppTheme::native);
    auto *group = new QActionGroup(menu);
    const AppearancePreference current = appearance.preference();
    for (const AppearancePreference preference : allCases<AppearancePreference>()) {
        auto *action = menu->addAction(title(preference));
        action->setCheckable(true);
        action->setChecked(preference == current);
        action->setActionGroup(group);
        QObject::connect(action, &QAction::triggered, menu,
                         [&appearance, preference] { appearance.setPreference(preference); });
    }
}

void addCaptureItems(QMenu *menu, CapturePlace &capture)
{
    capture.addMenuItems(menu);
    // Reaches every action in the menu, so an unrelated item added there is disabled during a
    // capture too. Call once per menu, as each call adds items and another connection.
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, &capture] {
        const bool idle = !capture.isCapturing();
        for (QAction *action : menu->actions())
            action->setEnabled(idle);
    });
}

void importImages(LibraryModel &library)
{
    // A cancelled dialog asks nothing of the library, not even a read-only one.
    if (const QStringList paths = ImportPanel::chooseImages(); !paths.isEmpty())
        library.importImages(paths);
}

} // namespace glimpsehold::CommandMenus
