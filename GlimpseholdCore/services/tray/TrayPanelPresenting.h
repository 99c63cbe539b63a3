#pragma once

#include <QRectF>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace glimpsehold {

/// What a tray asks of its panel's keyboard for the inline form.
enum class TrayKeyboardRequest {
    /// The form opened, or a folder was chosen for it: typing goes into its name.
    take,
    /// A press outside: the panel stops holding the keyboard and leaves it
    /// where it is, with what was pressed; taking it back then could take it
    /// from that window.
    leave,
    /// The form closed: a keyboard the panel still has goes back to the
    /// window manager.
    giveBack,
};

/// A tray's panel as its TrayController drives it: the root panel, which
/// keeps one tray per display, or the panel of one display. The panels only
/// show what the controller decided.
class TrayPanelPresenting {
public:
    virtual ~TrayPanelPresenting() = default;

    /// On screen, in the collapsed state last set.
    virtual void show() = 0;
    virtual void hide() = 0;
    /// Releases the window, monitors and timers for good (the root panel,
    /// retiring a display's tray).
    virtual void dispose() = 0;
    /// To the compact form (true) or the open one.
    virtual void setCollapsed(bool collapsed) = 0;
    /// Refits the frame to what the tray now holds.
    virtual void refreshContentLayout() = 0;
    /// A drag of the floating island starts (true) or ends.
    virtual void islandMoveChanged(bool moving) = 0;
    /// Takes, leaves or gives back the keyboard for the inline form.
    virtual void requestKeyboard(TrayKeyboardRequest request) = 0;
    /// Opens a folder chooser at `startingAt` (none: where it likes). The
    /// completion runs exactly once, on the GUI thread, with the chosen
    /// folder or none when cancelled.
    virtual void chooseSaveFolder(const std::optional<QString> &startingAt,
                                  std::function<void(std::optional<QString>)> completion) = 0;
    /// The tray's mode or display preference changed: place it anew.
    virtual void presentationModeChanged() = 0;
    /// Where a status notice hangs from this panel, in global coordinates.
    [[nodiscard]] virtual std::optional<QRectF> noticeAnchor() const = 0;
    /// The same on one display (none: the focused one).
    [[nodiscard]] virtual std::optional<QRectF> noticeAnchor(std::optional<std::uint32_t> displayID) const = 0;
};

} // namespace glimpsehold
