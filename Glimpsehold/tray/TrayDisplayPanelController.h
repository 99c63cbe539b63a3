#pragma once

#include "platform/TaskSlot.h"
#include "platform/X11RootEvents.h"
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
/// reports the pointer to its tray: sampled 30 times a second while it may be
/// over the tray or the panel moves, and otherwise not at all until the
/// pointer comes over the panel's window again (docs/tray.md).
class TrayDisplayPanelController final : public QObject, public TrayPanelPresenting {
    Q_OBJECT
public:
    static constexpr int collapseMilliseconds = 260;
    static constexpr int expandMilliseconds = 360;
    static constexpr int pointerSamplesPerSecond = 30;
    static constexpr int fadeInMilliseconds = 180;
    static constexpr int fadeOutMilliseconds = 140;
    /// The closed top-centre tray asks whether a full-screen window covers
    /// its screen when it closes or the windows change, at most once in this.
    static constexpr Duration fullScreenCheckPause{500};

    /// Who reports what happens elsewhere on the desktop (presses, windows
    /// changing, the pointer moving): the X server, or the caller through
    /// pointerPressed(), windowsChanged() and pointerMoved().
    enum class DesktopEvents { fromDesktop, fromCaller };
    /// Whether a full-screen window covers the screen with this frame.
    using FullScreenTest = std::function<bool(const QRectF &screenFrame)>;

    /// For `tray`, standing on `displayID` (none: a floating island). The
    /// full-screen windows come from the X server unless given.
    TrayDisplayPanelController(TrayController &tray, std::optional<std::uint32_t> displayID,
                               DesktopEvents events = DesktopEvents::fromDesktop,
                               FullScreenTest coveredByFullScreen = {});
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
    /// The user drags a side edge of the open tray: its width follows, about
    /// its top centre; at the end its height follows the content again.
    void liveResizeStarted();
    void liveResized(qreal dx, bool rightEdge);
    void liveResizeEnded();
    /// The closed top-centre tray is out of sight and lets clicks through
    /// while a full-screen window covers its screen; the pointer at the
    /// screen's top edge still opens it.
    [[nodiscard]] bool isHiddenByFullScreen() const { return m_hiddenByFullScreen; }
    /// Tells the tray whether the pointer is over it, and samples again
    /// 30 times a second while the pointer may be over the tray or the panel
    /// moves; otherwise it waits for pointerEntered() (or, while hidden by a
    /// full-screen window, pointerMoved()).
    void samplePointer();
    /// Whether the pointer is sampled over and over now.
    [[nodiscard]] bool isSamplingPointer() const { return m_hoverTimer.isActive(); }
    /// The pointer came over the panel's window (a crossing, a move or a
    /// file dragged over it): sampled at once and from then on.
    void pointerEntered();
    /// The pointer moved somewhere on the desktop; heard only while a
    /// full-screen window hides the closed tray, whose window sees no pointer.
    void pointerMoved();
    /// Windows were mapped, moved, restacked or changed their state: the
    /// closed top-centre tray looks again whether a full-screen window covers
    /// its screen (at once, or at the end of the pause after the last look).
    void windowsChanged();
    /// A button went down somewhere on the desktop (Qt sees no presses in
    /// other programs' windows): outside the panel's frame, while it is
    /// shown, that is the tray's clickedOutside().
    void pointerPressed();
    /// A press landed in the open panel while the inline form is up: the
    /// panel takes the keyboard, as it does when the form opens.
    void formPressed();
    /// Whether the panel holds the keyboard for the inline form, from its
    /// opening, a press into it or the end of the folder chooser until the
    /// form closes or a press lands outside.
    [[nodiscard]] bool hasKeyboard() const { return m_hasKeyboard; }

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
    /// Samples 30 times a second from now on, the first `atOnce` or with the next tick.
    void startSampling(bool atOnce);
    /// After a sample: goes on sampling while the pointer may be over the
    /// tray, the panel moves or (hidden) the pointer `moved` since the last
    /// sample; else waits for the pointer to come back.
    void followPointer(const QPointF &pointer, bool moved);
    /// Whether `pointer` is over or right beside what the tray covers.
    [[nodiscard]] bool isNearTray(const QPointF &pointer) const;
    /// The closed top-centre tray follows the windows; the hidden one, the pointer's moves.
    void updateWindowWatch();
    void updateMotionWatch();
    /// Reads the window list now: whether a full-screen window covers the screen.
    void checkFullScreen();
    void setHiddenByFullScreen(bool hidden);
    /// The window accepts focus and is activated; the name field has the
    /// keys unless another control of the panel has them.
    void takeKeyboard();
    /// The window takes no focus again; a closed form hands the keyboard back.
    void releaseKeyboard();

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
    /// Between show() and hide().
    bool m_isShown = false;
    DesktopEvents m_events;
    bool m_listensForPresses = false;
    bool m_hasKeyboard = false;
    FullScreenTest m_coveredByFullScreen;
    bool m_watchesWindows = false;
    /// The pause after a look at the windows; changes meanwhile are looked at when it ends.
    TaskSlot m_fullScreenPause;
    bool m_windowsChangedMeanwhile = false;
    std::unique_ptr<X11RootEvents::Watch> m_windowWatch;
    std::unique_ptr<X11RootEvents::Watch> m_motionWatch;
    bool m_movedSinceSample = false;
    bool m_screenCovered = false;
    /// The top of the screen found covered: above the tray when it hangs
    /// below a top panel, which the full-screen window hides too.
    qreal m_coveredScreenTop = 0;
    bool m_hiddenByFullScreen = false;
    int m_visibilityGeneration = 0;
    /// The frame at the start of an edge drag, while one runs.
    std::optional<QRectF> m_resizeStart;
    QPointer<QFileDialog> m_folderPicker;
    /// hide() is ending the folder chooser: its answer comes at once.
    bool m_isRejectingPicker = false;
    QPointer<QPropertyAnimation> m_animation;
    QPointer<QPropertyAnimation> m_fade;
};

} // namespace glimpsehold
