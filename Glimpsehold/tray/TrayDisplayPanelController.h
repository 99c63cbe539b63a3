#pragma once

#include "services/tray/TrayPanelFrames.h"
#include "services/tray/TrayPanelPolicy.h"
#include "services/tray/TrayPanelPresenting.h"
#include "services/tray/TrayPresentation.h"
#include "tray/TrayKeyboardHandOff.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <memory>
#include <optional>

class QPropertyAnimation;

namespace glimpsehold {

class TrayController;
class TrayDesktop;
class TrayPanelWindow;

/// The panel of one display's tray: a window at the top centre of its display
/// (or a floating island), moved to the frames TrayPanelFrames gives, faded
/// in and out. What the pointer, presses and full-screen windows mean for the
/// tray its TrayPanelPolicy decides; the keyboard for the inline form is its
/// TrayKeyboardHandOff's (docs/tray.md).
class TrayDisplayPanelController final : public QObject, public TrayPanelPresenting {
    Q_OBJECT
public:
    static constexpr int collapseMilliseconds = 260;
    static constexpr int expandMilliseconds = 360;
    static constexpr int fadeInMilliseconds = 180;
    static constexpr int fadeOutMilliseconds = 140;

    /// For `tray`, standing on `displayID` (none: a floating island), in
    /// `desktop` (the X server's: X11TrayDesktop).
    TrayDisplayPanelController(TrayController &tray, std::optional<std::uint32_t> displayID,
                               std::unique_ptr<TrayDesktop> desktop);
    ~TrayDisplayPanelController() override;

    void show() override;
    void hide() override;
    void dispose() override;
    void setCollapsed(bool collapsed) override;
    void refreshContentLayout() override;
    /// Start: the panel snaps to the island at its top left and follows the
    /// drag; end: where it was left is remembered.
    void islandMoveChanged(bool moving) override;
    void requestKeyboard(TrayKeyboardRequest request) override;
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
    [[nodiscard]] TrayPanelPolicy &policy() { return m_policy; }
    [[nodiscard]] TrayKeyboardHandOff &keyboard() { return m_keyboard; }
    /// The user moved the window (an island drag).
    void windowMoved();
    /// The user drags a side edge of the open tray: its width follows, about
    /// its top centre; at the end its height follows the content again.
    void liveResizeStarted();
    void liveResized(qreal dx, bool rightEdge);
    void liveResizeEnded();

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
    /// Fades only where a compositor runs and motion is welcome.
    [[nodiscard]] bool fades() const;
    void fade(qreal opacity, int milliseconds, std::function<void()> finished);
    /// Out of sight and click-through while a full-screen window covers the
    /// closed tray's screen, or back.
    void setHiddenByFullScreen(bool hidden);

    TrayController &m_tray;
    std::optional<std::uint32_t> m_displayID;
    std::unique_ptr<TrayPanelWindow> m_panel;
    TrayPanelFrames m_frames;
    /// What the root view draws: sizes and flags of the frame last applied.
    TrayPresentation m_presentation;
    bool m_collapsed = false;
    /// The frame the panel stands at, or moves to while a frame is applied.
    QRectF m_frame;
    int m_frameGeneration = 0;
    bool m_isApplyingFrame = false;
    bool m_isMovingIsland = false;
    /// The frame at the start of an edge drag, while one runs.
    std::optional<QRectF> m_resizeStart;
    int m_visibilityGeneration = 0;
    QPointer<QPropertyAnimation> m_animation;
    QPointer<QPropertyAnimation> m_fade;
    TrayKeyboardHandOff m_keyboard;
    TrayPanelPolicy m_policy;
};

} // namespace glimpsehold
