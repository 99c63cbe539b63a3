#pragma once

#include "services/tray/TrayPanelFrames.h"
#include "services/tray/TrayPanelPresenting.h"
#include "services/tray/TrayPresentation.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <optional>

class QFileDialog;
class QPropertyAnimation;

namespace glimpsehold {

class TrayController;
class TrayPanelWindow;

/// The panel of one display's tray: a window at the top centre of its display
/// (or a floating island), moved to the frames TrayPanelFrames gives, which
/// samples the pointer 30 times a second and reports it to its tray.
class TrayDisplayPanelController final : public QObject, public TrayPanelPresenting {
    Q_OBJECT
public:
    static constexpr int collapseMilliseconds = 260;
    static constexpr int expandMilliseconds = 360;
    static constexpr int pointerSamplesPerSecond = 30;

    /// The buttons held down anywhere on the desktop.
    using ButtonSource = std::function<Qt::MouseButtons()>;

    /// For `tray`, standing on `displayID` (none: a floating island). The
    /// buttons come from the X server unless given.
    TrayDisplayPanelController(TrayController &tray, std::optional<std::uint32_t> displayID,
                               ButtonSource pressedButtons = {});
    ~TrayDisplayPanelController() override;

    void show() override;
    void hide() override;
    void dispose() override;
    void setCollapsed(bool collapsed) override;
    void refreshContentLayout() override;
    /// Start: the panel snaps to the island at its top left and follows the
    /// drag; end: where it was left is remembered.
    void islandMoveChanged(bool moving) override;
    void inlineEditingChanged(bool editing) override;
    void chooseSaveFolder(const std::optional<QString> &startingAt,
                          std::function<void(std::optional<QString>)> completion) override;
    void presentationModeChanged() override;
    /// The compact form: the notch, or the island.
    [[nodiscard]] std::optional<QRectF> noticeAnchor() const override;
    [[nodiscard]] std::optional<QRectF> noticeAnchor(std::optional<std::uint32_t>) const override
    {
        return noticeAnchor();
    }

    /// The window, once the first show() made it.
    [[nodiscard]] QWidget *window() const;
    /// The user moved the window (an island drag).
    void windowMoved();
    /// Tells the tray whether the pointer is over it, and of a press that
    /// began outside its window since the last sample (Qt sees no presses in
    /// other programs' windows).
    void samplePointer();

private:
    [[nodiscard]] TrayScreens screens() const;
    /// What the root view draws for `frame`, laid out as `layout`.
    [[nodiscard]] TrayPresentation::Values presentationFor(const QRectF &frame,
                                                           const std::optional<NotchTrayLayout> &layout) const;
    [[nodiscard]] std::optional<QRectF> storedFloatingFrame() const;
    [[nodiscard]] QRectF targetFrame();
    /// Records where the user left the floating tray (its anchor, and the
    /// stored frame).
    void rememberFrame();
    /// Moves the window to `frame`; with `animated`, along the tray's curve,
    /// and only the latest frame's animation finishes anything.
    void applyFrame(const QRectF &frame, bool animated);

    TrayController &m_tray;
    std::optional<std::uint32_t> m_displayID;
    std::unique_ptr<TrayPanelWindow> m_panel;
    TrayPanelFrames m_frames;
    /// What the root view draws: sizes and flags of the frame last applied.
    TrayPresentation m_presentation;
    bool m_collapsed = false;
    QRectF m_hoverFrame;
    std::optional<QRectF> m_notchHoverFrame;
    int m_frameGeneration = 0;
    bool m_isApplyingFrame = false;
    bool m_isMovingIsland = false;
    QTimer m_hoverTimer;
    ButtonSource m_pressedButtons;
    Qt::MouseButtons m_lastButtons;
    QPointer<QFileDialog> m_folderPicker;
    QPointer<QPropertyAnimation> m_animation;
};

} // namespace glimpsehold
