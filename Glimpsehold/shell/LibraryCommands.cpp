/*
 * Fills a menu bar with the File, View and Capture menus, whose actions act on the objects passed
 * in or on two callbacks the owner may set. State that can change, such as the Settings entry and
 * the theme lists, is brought up to date whenever its menu is about to open. Handlers capture this
 * object by pointer, so it must outlive the menus it has filled.
 */
#include "shell/LibraryCommands.h"

#include "looks/AppearanceController.h"
#include "services/app/AppRouter.h"
#include "services/library/LibraryModel.h"
#include "shared/CapturePlace.h"
#include "shared/CommandMenus.h"

#include <QCoreApplication>
#include <QMenuBar>

namespace glimpsehold {

LibraryCommands::LibraryCommands(LibraryModel &library, CapturePlace &capture, AppRouter &router,
                                 AppearanceController &appearance)
    : m_library(library), m_capture(capture), m_router(router), m_appearance(appearance)
{
}

void LibraryCommands::fill(QMenuBar *bar)
{
    addFileMenu(bar);
    addViewMenu(bar);
    addCaptureMenu(bar);
}

void LibraryCommands::addFileMenu(QMenuBar *bar)
{
    auto *file = bar->addMenu(u"&File"_qs);
    auto *import = file->addAction(u"Import Images…"_qs);
    import->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I));
    QObject::connect(import, &QAction::triggered, file, [this] { CommandMenus::importImages(m_library); });
    auto *settings = file->addAction(u"Settings…"_qs);
    settings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    QObject::connect(settings, &QAction::triggered, file, [this] {
        if (openSettings)
            openSettings();
    });
    // The callback may be assigned after the menus are built, so it is looked at again at each
    // opening.
    QObject::connect(file, &QMenu::aboutToShow, settings, [this, settings] { settings->setEnabled(bool(openSettings)); });
    // Covers the time before the first opening: a disabled action does not answer its shortcut
    // either.
    settings->setEnabled(bool(openSettings));
    file->addSeparator();
    auto *close = file->addAction(u"Close Window"_qs);
    close->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    QObject::connect(close, &QAction::triggered, file, [this] {
        if (closeWindow)
            closeWindow();
    });
    auto *quit = file->addAction(u"Quit"_qs);
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    QObject::connect(quit, &QAction::triggered, file, [] { QCoreApplication::quit(); });
}

void LibraryCommands::addViewMenu(QMenuBar *bar)
{
    auto *view = bar->addMenu(u"&View"_qs);
    auto *finder = view->addAction(u"Go to Folder…"_qs);
    // The window itself answers the key (a line edit would take it first);
    // the shortcut here shows it in the menu.
    finder->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    // With this context the key triggers the action only while the menu itself has the focus, so
    // it does not compete with the window's own handling.
    finder->setShortcutContext(Qt::WidgetShortcut);
    QObject::connect(finder, &QAction::triggered, view, [this] { m_router.toggleFolderFinder(); });
    view->addSeparator();
    auto *themes = view->addMenu(u"Color Theme"_qs);
    auto *appearance = view->addMenu(u"Native Appearance"_qs);
    // The submenu pointers are captured by value because the handler runs long after this method
    // has returned.
    const auto refresh = [this, themes, appearance] {
        CommandMenus::fillThemeMenu(themes, m_appearance);
        CommandMenus::fillAppearanceMenu(appearance, m_appearance);
    };
    QObject::connect(view, &QMenu::aboutToShow, view, refresh);
    refresh();
}

void LibraryCommands::addCaptureMenu(QMenuBar *bar)
{
    CommandMenus::addCaptureItems(bar->addMenu(u"&Capture"_qs), m_capture);
}

} // namespace glimpsehold
