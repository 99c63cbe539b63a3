/*
 * Places, resizes, fades and hides one tray window, and passes what its policy senses about the
 * pointer on to the tray controller. Outside a drag, a frame change takes its rectangle from
 * targetFrame(), which asks m_frames, and goes through applyFrame(), which updates what the view
 * draws, tells the policy and then sets or animates the geometry. m_frameGeneration and
 * m_visibilityGeneration count the requests, so that the completion of an outdated animation sees
 * a different number and does nothing. The first show() makes the window, so m_panel is null
 * before that and again after dispose().
 */
#include "tray/TrayDisplayPanelController.h"

#include "platform/x11/DisplayIdentity.h"
#include "platform/desktop/ReduceMotion.h"
#include "platform/x11/X11WorkArea.h"
#include "services/tray/TrayController.h"
#include "services/tray/TrayDesktop.h"
#include "tray/TrayContentView.h"
#include "tray/TrayHoverRegion.h"
#include "tray/TrayPanelWindow.h"
#include "tray/TrayRootView.h"

#include <QGuiApplication>
#include <QPropertyAnimation>
#include <QScreen>
#include <QWindow>

#include <utility>

namespace glimpsehold {

namespace {

// The tray's curves: a quick start that settles gently.
QEasingCurve trayCurve(bool collapsing)
{
    // A Bezier easing curve has to end at (1, 1), or the animation would not arrive at its end
    // value. In both segments the control points' y runs well ahead of x, which covers most of the
    // way early.
    QEasingCurve curve(QEasingCurve::BezierSpline);
    if (collapsing)
        curve.addCubicBezierSegment(QPointF(0.25, 0.7), QPointF(0.3, 1.0), QPointF(1, 1));
    else
        curve.addCubicBezierSegment(QPointF(0.22, 0.75), QPointF(0.25, 1.0), QPointF(1, 1));
    return curve;
}

} // namespace

// The policy is given functions instead of values because the panel does not exist yet and may
// come and go. They read members through this; m_policy is declared last, so it is built after
// those members and destroyed before them.
TrayDisplayPanelController::TrayDisplayPanelController(TrayController &tray, std::optional<std::uint32_t> displayID,
                                                       std::unique_ptr<TrayDesktop> desktop)
    : m_tray(tray), m_displayID(displayID), m_keyboard(tray),
      m_policy(tray.services().clock, tray.services().pointerLocation,
               TrayPanelPolicy::Panel{
                   .windowFrame = [this]() -> std::optional<QRectF> {
                       return m_panel ? std::optional(QRectF(m_panel->geometry())) : std::nullopt;
                   },
                   .isWindowVisible = [this] { return m_panel && m_panel->isVisible(); },
                   .screenFrame = [this]() -> std::optional<QRectF> {
                       // Looked up afresh on each call, so a screen that was added, removed or
                       // resized shows up without any notice to this class.
                       const TrayScreens now = screens();
                       return now.target ? std::optional(now.target->frame) : std::nullopt;
                   },
                   .isOverOutline = &TrayHoverRegion::contains,
               },
               std::move(desktop))
{
    m_policy.setMode(tray.mode());
    // Hover and outside presses go straight to the tray controller; hiding for full screen comes
    // back here because it acts on the window.
    connect(&m_policy, &TrayPanelPolicy::sampled, &tray, &TrayController::hoverChanged);
    connect(&m_policy, &TrayPanelPolicy::pressedOutside, &tray, &TrayController::clickedOutside);
    connect(&m_policy, &TrayPanelPolicy::hiddenByFullScreenChanged, this,
            &TrayDisplayPanelController::setHiddenByFullScreen);
}

TrayDisplayPanelController::~TrayDisplayPanelController()
{
    // Done here, while m_policy and m_keyboard still exist: hide() calls both.
    dispose();
}

QWidget *TrayDisplayPanelController::window() const
{
    return m_panel.get();
}

void TrayDisplayPanelController::show()
{
    // Also runs for a show() after dispose(), so the keyboard hand-off must be given the new
    // window. The view receives translucency and reduced motion as they are at this moment.
    if (!m_panel) {
        m_panel = std::make_unique<TrayPanelWindow>(m_tray, *this);
        m_panel->setRootView(new TrayView(m_tray, m_presentation, m_panel->content(),
                                          {m_panel->isTranslucent(), ReduceMotion::isOn()}));
        m_keyboard.setWindow(m_panel.get());
    }
    ++m_visibilityGeneration; // a fade-out still running finishes nothing
    const bool wasVisible = m_panel->isVisible();
    // Placed without animation before the window is shown, so it appears where it belongs instead
    // of sliding in from an old position.
    applyFrame(targetFrame(), false);
    m_policy.shown();
    // Stopped before the opacity is set below, or its next step would overwrite that value.
    if (m_fade)
        m_fade->stop();
    // Read together with wasVisible from before show(). A panel caught halfway through fading out
    // counts as visible, so it jumps back to full opacity instead of fading in.
    const bool fadesIn = !wasVisible && fades();
    const bool hidden = m_policy.isHiddenByFullScreen();
    m_panel->setWindowOpacity(fadesIn || hidden ? 0 : 1);
    m_panel->show();
    m_panel->raise();
    // Comes after show(), so that the policy's isWindowVisible function answers true if it is
    // asked now.
    m_policy.samplePointer();
    // A panel that would fade in while a full-screen window hides it stays at 0;
    // setHiddenByFullScreen(false) later brings it to 1.
    if (fadesIn && !hidden)
        fade(1, fadeInMilliseconds, {});
}

void TrayDisplayPanelController::hide()
{
    // These two run even when there is no panel to hide.
    m_keyboard.endChooser();
    m_policy.hidden();
    if (!m_panel)
        return;
    // The number this fade-out belongs to. If hide() makes it 5 and a show() during the 140 ms
    // makes it 6, the completion compares 5 with 6 and leaves the window up.
    const int generation = ++m_visibilityGeneration;
    if (m_fade)
        m_fade->stop();
    // The window goes first and the opacity returns afterwards; the other way round the faded
    // panel would flash up once more.
    const auto putAway = [this] {
        m_panel->hide();
        m_panel->setWindowOpacity(1);
    };
    if (!m_panel->isVisible() || !fades()) {
        putAway();
        return;
    }
    fade(0, fadeOutMilliseconds, [this, generation, putAway] {
        // A show, hide or disposal since then decides instead.
        if (generation == m_visibilityGeneration && m_panel)
            putAway();
    });
}

bool TrayDisplayPanelController::fades() const
{
    return m_panel && m_panel->isTranslucent() && !ReduceMotion::isOn();
}

void TrayDisplayPanelController::fade(qreal opacity, int milliseconds, std::function<void()> finished)
{
    // With no start value set, the animation begins at the current opacity, so a hide during a
    // fade-in continues from there. The panel is its parent, so destroying the panel destroys it
    // too.
    auto *animation = new QPropertyAnimation(m_panel.get(), "windowOpacity", m_panel.get());
    animation->setDuration(milliseconds);
    animation->setEndValue(opacity);
    if (finished)
        connect(animation, &QPropertyAnimation::finished, this, std::move(finished));
    // A QPointer, which turns null by itself once the stopped animation is deleted.
    m_fade = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void TrayDisplayPanelController::dispose()
{
    // This may start a fade-out, but the panel is destroyed right below and takes the animation
    // with it, so a disposed tray vanishes at once. When the destructor comes after an earlier
    // disposal, hide() finds no panel and returns early.
    hide();
    ++m_visibilityGeneration;
    ++m_frameGeneration; // no pending animation acts any more
    m_panel.reset();
    m_policy.windowDisposed();
}

void TrayDisplayPanelController::setCollapsed(bool collapsed)
{
    // An unchanged value is skipped only while a panel exists; without one it is still passed on
    // to the policy.
    if (collapsed == m_collapsed && m_panel)
        return;
    // Set before targetFrame() and applyFrame(), which both read it.
    m_collapsed = collapsed;
    if (m_panel)
        applyFrame(targetFrame(), m_panel->isVisible());
    m_policy.setCollapsed(collapsed);
}

void TrayDisplayPanelController::refreshContentLayout()
{
    // While the island is dragged the pointer decides its place; a content change must not pull it
    // back.
    if (!m_panel || m_isMovingIsland)
        return;
    const QRectF target = targetFrame();
    // Compared with m_frame, not with the window: the window's geometry is rounded to whole
    // pixels, and during an animation it is still on its way, while m_frame already holds the
    // goal. So a refresh towards the same goal does not restart the animation.
    if (target == m_frame)
        return;
    applyFrame(target, m_panel->isVisible() && !m_collapsed);
}

void TrayDisplayPanelController::islandMoveChanged(bool moving)
{
    if (m_tray.mode() != TrayMode::floating || !m_panel)
        return;
    if (moving) {
        // The island snaps to its size at the panel's top left and follows the pointer.
        const QRectF island(m_panel->geometry().topLeft(), TrayPanelFrames::islandSize);
        // Voids the completion of a running frame animation. That completion would have cleared
        // m_isApplyingFrame and settled the policy, so both are done by hand below; with the flag
        // left set, rememberFrame() would ignore the whole drag.
        ++m_frameGeneration;
        if (m_animation)
            m_animation->stop();
        m_panel->setGeometry(island.toAlignedRect());
        m_isApplyingFrame = false;
        m_policy.frameSettled();
        m_isMovingIsland = true;
        m_frame = island;
        m_policy.setFrame(island);
        rememberFrame();
        m_policy.setDragged(true);
        return;
    }
    // The window stays where it was dropped, and its real geometry becomes the current frame. The
    // pointer is sampled last, once the policy no longer counts the panel as dragged.
    rememberFrame();
    m_frame = m_panel->geometry();
    m_policy.setFrame(m_frame);
    m_isMovingIsland = false;
    m_policy.setDragged(false);
    m_policy.samplePointer();
}

void TrayDisplayPanelController::windowMoved()
{
    // Moves that applyFrame() makes arrive with m_isApplyingFrame set, and rememberFrame() drops
    // them.
    rememberFrame();
    if (m_isMovingIsland) {
        m_frame = m_panel->geometry();
        m_policy.setFrame(m_frame);
    }
}

void TrayDisplayPanelController::liveResizeStarted()
{
    // A second start during a drag would replace the starting frame and send
    // interactionChanged(true) twice for a single false at the end.
    if (!m_panel || m_collapsed || m_resizeStart)
        return;
    m_resizeStart = QRectF(m_panel->geometry());
    m_policy.setDragged(true);
    m_tray.interactionChanged(true); // holds the tray open while the pointer is out at the edge
}

void TrayDisplayPanelController::liveResized(qreal dx, bool rightEdge)
{
    if (!m_resizeStart || !m_panel)
        return;
    // dx counts from the press, so it is applied to the starting frame and not to the last one:
    // after moves reported as 10 and then 25, the frame is worked out from 25, not 35.
    const QRectF frame = TrayPanelFrames::liveResized(*m_resizeStart, dx, rightEdge);
    m_panel->setGeometry(frame.toAlignedRect());
    m_frame = frame;
    m_policy.setFrame(frame);
}

void TrayDisplayPanelController::liveResizeEnded()
{
    if (!m_resizeStart)
        return;
    m_resizeStart.reset();
    m_policy.setDragged(false);
    // Must come before targetFrame(), which works from what m_frames remembers.
    rememberFrame(); // the width the user chose; the content gives the height
    if (m_panel)
        applyFrame(targetFrame(), false);
    // Sent even if the panel was disposed of during the drag, since the tray still waits for the
    // end of the interaction.
    m_tray.interactionChanged(false);
}

void TrayDisplayPanelController::rememberFrame()
{
    // While a frame is applied the geometry may be a step halfway through an animation, not a
    // place the user chose.
    if (!m_panel || m_isApplyingFrame)
        return;
    m_frames.remember(QRectF(m_panel->geometry()), m_collapsed, m_tray.mode(), TrayContent::of(m_tray), screens(),
                      storedFloatingFrame());
    if (m_tray.mode() != TrayMode::floating)
        return; // attached frames follow their display and are never stored
    // The preferences are read, changed in one field and written back, so the other settings
    // survive. What is stored is the expanded frame held by m_frames, not the window's present
    // geometry.
    PreferenceStore store = m_tray.services().store;
    TrayPreferences preferences = store.trayPreferences();
    preferences.frame = m_frames.expandedFrame;
    store.setTrayPreferences(preferences);
}

void TrayDisplayPanelController::requestKeyboard(TrayKeyboardRequest request)
{
    switch (request) {
    case TrayKeyboardRequest::take:
        m_keyboard.take();
        return;
    case TrayKeyboardRequest::leave:
        m_keyboard.release(false);
        return;
    case TrayKeyboardRequest::giveBack:
        m_keyboard.release(true);
        return;
    }
}

void TrayDisplayPanelController::chooseSaveFolder(const std::optional<QString> &startingAt,
                                                  std::function<void(std::optional<QString>)> completion)
{
    m_keyboard.chooseFolder(startingAt, std::move(completion));
}

void TrayDisplayPanelController::presentationModeChanged()
{
    // Forgotten first, so that the frame for the new mode is not derived from where the old mode
    // stood. Without a panel, the next show() lays it out.
    m_frames.forget();
    if (m_panel)
        applyFrame(targetFrame(), false);
    m_policy.setMode(m_tray.mode());
}

std::optional<QRectF> TrayDisplayPanelController::noticeAnchor() const
{
    if (!m_panel)
        return std::nullopt;
    auto frames = m_frames; // answering must not move the remembered anchor
    // Where the mode has no notch layout, the island's compact frame answers instead.
    if (const auto layout = frames.notchLayout(m_tray.mode(), TrayContent::of(m_tray), screens()))
        return layout->collapsedFrame;
    return frames.floatingCompactFrame(TrayContent::of(m_tray), screens(), storedFloatingFrame());
}

void TrayDisplayPanelController::setHiddenByFullScreen(bool hidden)
{
    if (!m_panel)
        return;
    // A window at opacity 0 would still catch clicks, so input is switched off along with it. The
    // handle is null until Qt has made the native window. Further down, the isVisible() test keeps
    // the end of full screen from bringing back a tray that is hidden anyway.
    if (QWindow *window = m_panel->windowHandle())
        window->setFlag(Qt::WindowTransparentForInput, hidden);
    // Without a compositor nothing can be made see-through: the window goes instead.
    if (m_panel->isTranslucent())
        m_panel->setWindowOpacity(hidden ? 0 : 1);
    else if (m_tray.isVisible())
        m_panel->setVisible(!hidden);
}

TrayPresentation::Values TrayDisplayPanelController::presentationFor(const QRectF &frame,
                                                                     const std::optional<NotchTrayLayout> &layout) const
{
    const TrayMode mode = m_tray.mode();
    TrayPresentation::Values values;
    // An open panel's frame is itself the expanded size. A collapsed one has to take the size it
    // would open to from the notch layout or, for an island, work it out.
    if (!m_collapsed) {
        values.expandedSize = frame.size();
    } else if (layout) {
        values.expandedSize = layout->expandedFrame.size();
    } else {
        auto frames = m_frames; // asking must not move the remembered anchor
        values.expandedSize = frames.expanded(mode, TrayContent::of(m_tray), screens(), storedFloatingFrame()).size();
    }
    values.notchSize = layout ? layout->notch.size() : QSizeF(0, 0);
    values.collapsedSize = layout ? layout->collapsedFrame.size() : TrayPanelFrames::islandSize;
    values.isMovable = mode == TrayMode::floating;
    values.isArtificialNotch = mode == TrayMode::topCenter;
    return values;
}

TrayScreens TrayDisplayPanelController::screens() const
{
    TrayScreens screens;
    const QList<QScreen *> connected = DisplayIdentity::connectedScreens();
    for (const QScreen *screen : connected)
        screens.visibleFrames.append(X11WorkArea::visibleFrame(*screen));
    // The primary screen may be null or missing from the connected ones; mainVisibleFrame is then
    // left as it was made.
    if (const QScreen *primary = QGuiApplication::primaryScreen(); primary && connected.contains(primary))
        screens.mainVisibleFrame = X11WorkArea::visibleFrame(*primary);
    // An ID that finds no screen falls back like no ID at all: to the screen under the mouse, then
    // to the first connected one. With no screens, target stays empty and callers must cope with
    // that.
    QScreen *target = m_displayID ? DisplayIdentity::screen(*m_displayID) : nullptr;
    if (!target)
        target = DisplayIdentity::underMouse();
    if (!target && !connected.isEmpty())
        target = connected.first();
    if (target)
        screens.target = TrayDisplayInfo::of(*target);
    return screens;
}

std::optional<QRectF> TrayDisplayPanelController::storedFloatingFrame() const
{
    return m_tray.services().store.trayPreferences().frame;
}

// Works on m_frames itself and may move the remembered anchor, which is why the const methods ask
// a copy instead.
QRectF TrayDisplayPanelController::targetFrame()
{
    return m_frames.target(m_tray.mode(), m_collapsed, TrayContent::of(m_tray), screens(), storedFloatingFrame());
}

void TrayDisplayPanelController::applyFrame(const QRectF &frame, bool animated)
{
    const int generation = ++m_frameGeneration;
    // Stays set until the frame is reached, so that rememberFrame() does not take the steps in
    // between for the user's choice.
    m_isApplyingFrame = true;
    const TrayContent content = TrayContent::of(m_tray);
    const auto layout = m_frames.notchLayout(m_tray.mode(), content, screens());
    m_frame = frame;
    m_panel->setNotchSize(layout ? layout->notch.size() : QSizeF(0, 0));
    m_panel->setCollapsed(m_collapsed);
    if (!m_collapsed)
        m_frames.expandedFrame = frame;
    // The view gets the values of the goal before the geometry starts to change, so it draws for
    // where the panel is going.
    m_presentation.setValues(presentationFor(frame, layout));

    // Rounds outwards to whole pixels: a frame from x 100.5 with width 301 becomes x 100 with
    // width 302. m_frame keeps the exact value.
    const QRect geometry = frame.toAlignedRect();
    if (m_animation)
        m_animation->stop(); // deleted on stopping; the new frame starts from where it got to
    // The policy hears the goal before the window moves and frameSettled() once it is there. When
    // a newer frame takes over, the older one is not settled separately.
    m_policy.frameChanging(frame, layout ? std::optional(layout->notch) : std::nullopt);
    if (!animated || !m_panel->isVisible()) {
        m_panel->setGeometry(geometry);
        m_isApplyingFrame = false;
        m_policy.frameSettled();
        return;
    }
    auto *animation = new QPropertyAnimation(m_panel.get(), "geometry", m_panel.get());
    animation->setDuration(m_collapsed ? collapseMilliseconds : expandMilliseconds);
    animation->setEasingCurve(trayCurve(m_collapsed));
    animation->setEndValue(geometry);
    connect(animation, &QPropertyAnimation::finished, this, [this, generation] {
        // A later frame took over: its own completion finishes.
        if (generation == m_frameGeneration) {
            m_isApplyingFrame = false;
            m_policy.frameSettled();
        }
    });
    m_animation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace glimpsehold
