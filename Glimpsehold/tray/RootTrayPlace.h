#pragma once

#include "shared/TrayPlace.h"

#include <memory>

namespace glimpsehold {

class TrayController;
class TrayPanelController;
struct AppContext;

/// The root tray controller in the place start-up keeps for it: what the
/// menu-bar menu, the capture hook and the notices use of the tray.
class RootTrayPlace final : public TrayPlace {
public:
    explicit RootTrayPlace(std::unique_ptr<TrayController> root);
    /// The application's tray: the root controller over the library, its
    /// panel keeping a window on each display that shows the tray, pruned
    /// when records leave the library.
    [[nodiscard]] static std::shared_ptr<TrayPlace> make(const AppContext &context);
    /// The root tray's panel: a TrayDisplayPanelController on each connected
    /// display that shows the tray; with `observeScreens`, it follows the
    /// screens as they change.
    [[nodiscard]] static std::unique_ptr<TrayPanelController> makeRootPanel(TrayController &root, bool observeScreens);
    ~RootTrayPlace() override;

    [[nodiscard]] TrayController &controller() const { return *m_root; }

    bool isEnabled() const override;
    void setEnabled(bool enabled) override;
    bool isVisible() const override;
    void show() override;
    void hide() override;
    void savePreferences() override;
    TrayMode mode() const override;
    void setMode(TrayMode mode) override;
    bool hardwareNotchAvailable() const override;
    QList<TrayDisplayChoice> displays() const override;
    std::optional<std::uint32_t> preferredDisplayID() const override;
    void setPreferredDisplay(std::optional<std::uint32_t> id) override;
    void pruneSelection() override;
    void activateAtLaunch() override;
    std::optional<QRectF> noticeAnchor(std::optional<std::uint32_t> displayID) const override;

private:
    std::unique_ptr<TrayController> m_root;
};

} // namespace glimpsehold
