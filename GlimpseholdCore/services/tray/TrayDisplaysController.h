#pragma once

#include "services/tray/TrayController.h"
#include "services/tray/TrayDisplayInfo.h"
#include "services/tray/TrayPanelPresenting.h"

#include <QPointF>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace glimpsehold {

class ScreenChanges;

/// Makes the panel of one display's tray, standing on `displayID` (none: a
/// floating island, which belongs to no display).
using TrayDisplayPanelFactory =
    std::function<std::unique_ptr<TrayPanelPresenting>(TrayController &tray, std::optional<std::uint32_t> displayID)>;

/// The root tray's panel. It is no window: it keeps one tray per display that
/// shows one (TrayDisplayPolicy), each with its own panel, and turns the
/// root's requests into requests to them. The menu, start-up and the notices
/// talk to the root; the views are bound to the display trays.
class TrayPanelController final : public TrayPanelPresenting {
public:
    /// Over the root tray, which owns this panel. `screens` gives the
    /// connected displays and `pointer` the pointer, in global coordinates.
    /// With `observeScreens`, every change of the screens refreshes the
    /// root's displays, then reconciles (needs a QGuiApplication).
    TrayPanelController(TrayController &root, TrayDisplayPanelFactory makeDisplayPanel,
                        std::function<QList<TrayDisplayInfo>()> screens, std::function<QPointF()> pointer,
                        bool observeScreens);
    ~TrayPanelController() override;

    void show() override;
    void hide() override;
    void dispose() override;
    void setCollapsed(bool collapsed) override;
    void refreshContentLayout() override;
    void islandMoveChanged(bool moving) override;
    void requestKeyboard(TrayKeyboardRequest) override {}
    /// The root has no form: answered at once with none.
    void chooseSaveFolder(const std::optional<QString> &startingAt,
                          std::function<void(std::optional<QString>)> completion) override;
    void presentationModeChanged() override;
    /// The visible tray of the focused display.
    [[nodiscard]] std::optional<QRectF> noticeAnchor() const override;
    /// The visible tray of that display, else as noticeAnchor().
    [[nodiscard]] std::optional<QRectF> noticeAnchor(std::optional<std::uint32_t> displayID) const override;

    /// Brings the display trays in line with the displays, the mode and the
    /// preferred display: retires the trays of displays that are no target or
    /// whose form changed, makes the missing ones, and while visible shows
    /// new trays and refits the idle ones.
    void reconcile();
    /// The screens changed: the root's displays first, then the trays.
    void screensChanged();

    /// The tray of each target display, by display number.
    [[nodiscard]] const std::map<std::uint32_t, std::unique_ptr<TrayController>> &displayTrays() const
    {
        return m_sessions;
    }
    /// The tray of that display, or none.
    [[nodiscard]] TrayController *displayTray(std::optional<std::uint32_t> displayID) const;

private:
    /// The display under the pointer when it has a tray, else the tray with
    /// the smallest display number; none without trays.
    [[nodiscard]] std::optional<std::uint32_t> focusedDisplayID() const;
    /// Hides the tray, releases its panel and cuts its way to the root.
    static void retire(TrayController &tray);

    TrayController &m_root;
    TrayDisplayPanelFactory m_makeDisplayPanel;
    std::function<QList<TrayDisplayInfo>()> m_screens;
    std::function<QPointF()> m_pointer;
    std::map<std::uint32_t, std::unique_ptr<TrayController>> m_sessions;
    std::unique_ptr<ScreenChanges> m_screenChanges;
    bool m_visible = false;
};

} // namespace glimpsehold
