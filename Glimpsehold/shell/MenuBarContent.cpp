/*
 * Keeps one menu for the life of the object and refills it from the tray's state each time it is
 * about to open. The entries write straight back to the tray, and the next opening shows the
 * result, so no copy of the state is held here. `m_quit` is called without a check, so the owner
 * must pass a callable function.
 */
#include "shell/MenuBarContent.h"

#include "shared/MenuFilling.h"
#include "shared/TrayPlace.h"

#include <QActionGroup>
#include <QMenu>

namespace glimpsehold {

MenuBarContent::MenuBarContent(TrayPlace &tray, std::function<void()> quit)
    : m_tray(tray), m_quit(std::move(quit)), m_menu(std::make_unique<QMenu>())
{
    QObject::connect(m_menu.get(), &QMenu::aboutToShow, m_menu.get(), [this] { rebuild(); });
    // Filled once now as well, so the menu has entries before it is first opened.
    rebuild();
}

MenuBarContent::~MenuBarContent() = default;

void MenuBarContent::rebuild()
{
    clearForRefill(m_menu.get());
    auto *toggle = m_menu->addAction(u"Tray"_qs);
    toggle->setCheckable(true);
    toggle->setChecked(m_tray.isEnabled());
    // `triggered` comes from the user's choice and not from setChecked(), so ticking the entry
    // during a rebuild changes nothing in the tray.
    QObject::connect(toggle, &QAction::triggered, m_menu.get(), [this](bool on) {
        m_tray.setEnabled(on);
        if (on)
            m_tray.show();
        else
            m_tray.hide();
        m_tray.savePreferences();
    });
    addStyleMenu();
    if (m_tray.displays().size() >= 2)
        addDisplayMenu();
    m_menu->addSeparator();
    auto *quit = m_menu->addAction(u"Quit"_qs);
    QObject::connect(quit, &QAction::triggered, m_menu.get(), [this] { m_quit(); });
}

void MenuBarContent::addStyleMenu()
{
    auto *styles = m_menu->addMenu(u"Tray style"_qs);
    // The group makes the entries exclusive and, as a child of the submenu, is deleted with it.
    auto *group = new QActionGroup(styles);
    // A machine never sees both the notch and the top-centre choice.
    const TrayMode fixed = m_tray.hardwareNotchAvailable() ? TrayMode::notch : TrayMode::topCenter;
    for (const TrayMode mode : {fixed, TrayMode::floating}) {
        auto *action = styles->addAction(title(mode));
        action->setCheckable(true);
        // If the tray's mode is neither of the two offered, no entry is ticked.
        action->setChecked(m_tray.mode() == mode);
        action->setActionGroup(group);
        QObject::connect(action, &QAction::triggered, m_menu.get(), [this, mode] { m_tray.setMode(mode); });
    }
}

void MenuBarContent::addDisplayMenu()
{
    auto *menu = m_menu->addMenu(u"Display"_qs);
    auto *group = new QActionGroup(menu);
    const auto preferred = m_tray.preferredDisplayID();
    const auto add = [&](const QString &name, std::optional<std::uint32_t> id) {
        auto *action = menu->addAction(name);
        action->setCheckable(true);
        // An empty preference matches "All displays"; a preferred display that is not in the list
        // leaves every entry unticked.
        action->setChecked(preferred == id);
        action->setActionGroup(group);
        QObject::connect(action, &QAction::triggered, m_menu.get(),
                         [this, id] { m_tray.setPreferredDisplay(id); });
    };
    add(u"All displays"_qs, std::nullopt);
    for (const auto &display : m_tray.displays())
        add(display.name, display.id);
}

} // namespace glimpsehold
