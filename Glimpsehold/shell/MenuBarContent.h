#pragma once

#include <functional>
#include <memory>

class QMenu;

namespace glimpsehold {

class TrayPlace;

/// The system-tray item's menu: the tray switch, its style, its display and
/// "Quit". Rebuilt from the tray's current state each time it opens, so it
/// always shows changes made elsewhere.
class MenuBarContent {
public:
    MenuBarContent(TrayPlace &tray, std::function<void()> quit);
    ~MenuBarContent();

    [[nodiscard]] QMenu *menu() const { return m_menu.get(); }

private:
    /// Fills the menu from the tray's state now.
    void rebuild();
    void addStyleMenu();
    void addDisplayMenu();

    TrayPlace &m_tray;
    std::function<void()> m_quit;
    std::unique_ptr<QMenu> m_menu;
};

} // namespace glimpsehold
