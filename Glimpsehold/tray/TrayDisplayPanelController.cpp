#include "tray/TrayDisplayPanelController.h"

#include "platform/DisplayIdentity.h"
#include "platform/ReduceMotion.h"
#include "platform/X11Coordinates.h"
#include "platform/X11FullScreen.h"
#include "platform/X11ButtonPresses.h"
#include "platform/X11InputFocus.h"
#include "platform/X11WorkArea.h"
#include "services/tray/TrayController.h"
#include "tray/BesideTray.h"
#include "tray/TrayContentView.h"
#include "tray/TrayHoverRegion.h"
#include "tray/TrayInlineForm.h"
#include "tray/TrayPanelWindow.h"
#include "tray/TrayRootView.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QScopedValueRollback>
#include <QScreen>
#include <QWindow>

#include <utility>

namespace glimpsehold {

namespace {

// The tray's curves: a quick start that settles gently.
QEasingCurve trayCurve(bool collapsing)
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    if (collapsing)
        curve.addCubicBezierSegment(QPointF(0.25, 0.7), QPointF(0.3, 1.0), QPointF(1, 1));
    else
        curve.addCubicBezierSegment(QPointF(0.22, 0.75), QPointF(0.25, 1.0), QPointF(1, 1));
    return curve;
}

// Whether a full-screen window covers the X screen standing at `frame`.
bool x11FullScreenCovers(const QRectF &frame)
{
    if (QGuiApplication::platformName() != u"xcb"_qs)
        return false;
    for (const ScreenScale &screen : X11Coordinates::screens())
        if (QRectF(screen.logical) == frame)
            return X11FullScreen::coversScreen(screen.native());
    return false;
}

// The tray's folder chooser. It hands the keyboard on before its window goes,
// while it still has it: a window manager gives the keyboard of a focused
// window that vanishes to a window of its own choice (the library window, say),
// which would take it from the panel again.
class TrayFolderChooser final : public QFileDialog {
public:
    using QFileDialog::QFileDialog;
    std::function<void()> beforeClosing;

protected:
    void done(int result) override
    {
        if (beforeClosing)
            beforeClosing();
        QFileDialog::done(result);
    }
};

} // namespace

TrayDisplayPanelController::TrayDisplayPanelController(TrayController &tray, std::optional<std::uint32_t> displayID,
                                                       DesktopEvents events, FullScreenTest coveredByFullScreen)
    : m_tray(tray), m_displayID(displayID), m_events(events),
      m_coveredByFullScreen(coveredByFullScreen ? std::move(coveredByFullScreen) : &x11FullScreenCovers),
      m_fullScreenPause(tray.services().clock)
{
    m_hoverTimer.setInterval(1000 / pointerSamplesPerSecond);
    m_hoverTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_hoverTimer, &QTimer::timeout, this, &TrayDisplayPanelController::samplePointer);
    if (m_events == DesktopEvents::fromDesktop && QGuiApplication::platformName() == u"xcb"_qs) {
        connect(&X11RootEvents::shared(X11RootEvents::Kind::windowChanges), &X11RootEvents::happened, this,
                &TrayDisplayPanelController::windowsChanged);
        connect(&X11RootEvents::shared(X11RootEvents::Kind::pointerMotion), &X11RootEvents::happened, this,
                &TrayDisplayPanelController::pointerMoved);
    }
}

TrayDisplayPanelController::~TrayDisplayPanelController()
{
    dispose();
}

QWidget *TrayDisplayPanelController::window() const
{
    return m_panel.get();
}

void TrayDisplayPanelController::show()
{
    if (!m_panel) {
        m_panel = std::make_unique<TrayPanelWindow>(m_tray, *this);
        m_panel->setRootView(new TrayView(m_tray, m_presentation, m_panel->content(),
                                          {m_panel->isTranslucent(), ReduceMotion::isOn()}));
    }
    if (m_events == DesktopEvents::fromDesktop && !m_listensForPresses
        && QGuiApplication::platformName() == u"xcb"_qs) {
        m_listensForPresses = true;
        connect(&X11ButtonPresses::shared(), &X11ButtonPresses::pressed, this,
                &TrayDisplayPanelController::pointerPressed);
    }
    ++m_visibilityGeneration; // a fade-out still running finishes nothing
    m_isShown = true;
    const bool wasVisible = m_panel->isVisible();
    applyFrame(targetFrame(), false);
    updateWindowWatch();
    if (m_fade)
        m_fade->stop();
    const bool fadesIn = !wasVisible && fades();
    m_panel->setWindowOpacity(fadesIn || m_hiddenByFullScreen ? 0 : 1);
    m_panel->show();
    m_panel->raise();
    samplePointer();
    if (fadesIn && !m_hiddenByFullScreen)
        fade(1, fadeInMilliseconds, {});
}

void TrayDisplayPanelController::hide()
{
    if (m_folderPicker) {
        const QScopedValueRollback rejecting(m_isRejectingPicker, true);
        m_folderPicker->reject(); // its completion reports no folder, at once
    }
    m_isShown = false;
    m_hoverTimer.stop();
    m_movedSinceSample = false;
    updateWindowWatch();
    updateMotionWatch();
    if (!m_panel)
        return;
    const int generation = ++m_visibilityGeneration;
    if (m_fade)
        m_fade->stop();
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
    auto *animation = new QPropertyAnimation(m_panel.get(), "windowOpacity", m_panel.get());
    animation->setDuration(milliseconds);
    animation->setEndValue(opacity);
    if (finished)
        connect(animation, &QPropertyAnimation::finished, this, std::move(finished));
    m_fade = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void TrayDisplayPanelController::dispose()
{
    hide();
    ++m_visibilityGeneration;
    ++m_frameGeneration; // no pending animation acts any more
    m_panel.reset();
    m_hiddenByFullScreen = false;
}

void TrayDisplayPanelController::setCollapsed(bool collapsed)
{
    if (collapsed == m_collapsed && m_panel)
        return;
    m_collapsed = collapsed;
    if (m_panel)
        applyFrame(targetFrame(), m_panel->isVisible());
    updateWindowWatch();
}

void TrayDisplayPanelController::refreshContentLayout()
{
    if (!m_panel || m_isMovingIsland)
        return;
    const QRectF target = targetFrame();
    if (target == m_hoverFrame)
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
        ++m_frameGeneration;
        if (m_animation)
            m_animation->stop();
        m_panel->setGeometry(island.toAlignedRect());
        m_isApplyingFrame = false;
        m_isMovingIsland = true;
        m_hoverFrame = island;
        rememberFrame();
        startSampling(false);
        return;
    }
    rememberFrame();
    m_hoverFrame = m_panel->geometry();
    m_isMovingIsland = false;
    samplePointer();
}

void TrayDisplayPanelController::windowMoved()
{
    rememberFrame();
    if (m_isMovingIsland)
        m_hoverFrame = m_panel->geometry();
}

void TrayDisplayPanelController::liveResizeStarted()
{
    if (!m_panel || m_collapsed || m_resizeStart)
        return;
    m_resizeStart = QRectF(m_panel->geometry());
    startSampling(false);
    m_tray.interactionChanged(true); // holds the tray open while the pointer is out at the edge
}

void TrayDisplayPanelController::liveResized(qreal dx, bool rightEdge)
{
    if (!m_resizeStart || !m_panel)
        return;
    const QRectF frame = TrayPanelFrames::liveResized(*m_resizeStart, dx, rightEdge);
    m_panel->setGeometry(frame.toAlignedRect());
    m_hoverFrame = frame;
}

void TrayDisplayPanelController::liveResizeEnded()
{
    if (!m_resizeStart)
        return;
    m_resizeStart.reset();
    rememberFrame(); // the width the user chose; the content gives the height
    if (m_panel)
        applyFrame(targetFrame(), false);
    m_tray.interactionChanged(false);
}

void TrayDisplayPanelController::rememberFrame()
{
    if (!m_panel || m_isApplyingFrame)
        return;
    m_frames.remember(QRectF(m_panel->geometry()), m_collapsed, m_tray.mode(), TrayContent::of(m_tray), screens(),
                      storedFloatingFrame());
    if (m_tray.mode() != TrayMode::floating)
        return; // attached frames follow their display and are never stored
    PreferenceStore store = m_tray.services().store;
    TrayPreferences preferences = store.trayPreferences();
    preferences.frame = m_frames.expandedFrame;
    store.setTrayPreferences(preferences);
}

void TrayDisplayPanelController::inlineEditingChanged(bool editing)
{
    if (editing)
        takeKeyboard();
    else
        releaseKeyboard();
}

void TrayDisplayPanelController::formPressed()
{
    if (!m_tray.saveSession() || m_tray.isCollapsed() || (m_hasKeyboard && m_panel && m_panel->isActiveWindow()))
        return;
    takeKeyboard();
}

void TrayDisplayPanelController::takeKeyboard()
{
    if (!m_panel)
        return;
    m_hasKeyboard = true;
    m_panel->setAttribute(Qt::WA_ShowWithoutActivating, false);
    // Qt refuses to activate a window that accepts no focus, so the form's
    // field could never take the keyboard.
    if (QWindow *window = m_panel->windowHandle())
        window->setFlag(Qt::WindowDoesNotAcceptFocus, false);
    // A press on a folder row or a button leaves no control with the keys:
    // typing goes on into the name.
    if (!m_panel->focusWidget())
        if (auto *form = m_panel->findChild<TraySaveView *>(); form && form->nameField()->isEnabled())
            form->nameField()->setFocus(Qt::OtherFocusReason);
    m_panel->raise();
    m_panel->activateWindow();
}

void TrayDisplayPanelController::releaseKeyboard()
{
    m_hasKeyboard = false;
    if (!m_panel)
        return;
    if (QWidget *focused = m_panel->focusWidget())
        focused->clearFocus();
    m_panel->setAttribute(Qt::WA_ShowWithoutActivating, true);
    QWindow *window = m_panel->windowHandle();
    if (!window)
        return;
    window->setFlag(Qt::WindowDoesNotAcceptFocus, true);
    // A form that closed hands the keyboard back. After a press outside, the
    // window manager gives it to what was pressed; taking it from the panel
    // then could take it from that window.
    if (!m_tray.saveSession())
        X11InputFocus::giveUp(std::uint32_t(window->winId()));
}

void TrayDisplayPanelController::chooseSaveFolder(const std::optional<QString> &startingAt,
                                                  std::function<void(std::optional<QString>)> completion)
{
    if (!m_panel) {
        completion(std::nullopt);
        return;
    }
    auto *picker = new TrayFolderChooser(m_panel.get(), u"Choose a Folder"_qs, startingAt.value_or(QString()));
    picker->setAttribute(Qt::WA_DeleteOnClose);
    picker->setFileMode(QFileDialog::Directory);
    picker->setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    picker->setLabelText(QFileDialog::Accept, u"Choose"_qs);
    picker->setWindowModality(Qt::WindowModal);
    picker->setWindowFlag(Qt::WindowStaysOnTopHint);
    m_folderPicker = picker;
    BesideTray::place(*picker, *m_panel);
    // The form keeps the keyboard once the chooser is done, chosen or not.
    picker->beforeClosing = [this] {
        if (!m_isRejectingPicker && m_tray.saveSession())
            takeKeyboard();
    };
    // finished() comes once, whether chosen, cancelled or rejected by hide().
    // The answer goes out once the chooser's window has gone (it is deleted
    // on closing), when nothing can take the keyboard from the panel any more;
    // when hide() ends it, at once.
    struct Answer {
        std::function<void(std::optional<QString>)> completion;
        std::optional<QString> folder;
        void give()
        {
            if (const auto run = std::exchange(completion, {}))
                run(folder);
        }
    };
    auto answer = std::make_shared<Answer>(Answer{std::move(completion), std::nullopt});
    connect(picker, &QFileDialog::finished, picker, [this, picker, answer](int result) {
        const QStringList chosen = picker->selectedFiles();
        if (result == QDialog::Accepted && !chosen.isEmpty())
            answer->folder = chosen.first();
        if (m_isRejectingPicker)
            answer->give();
    });
    connect(
        picker, &QObject::destroyed, this,
        [this, answer] {
            if (!answer->completion)
                return;
            answer->give(); // the form takes input again
            if (m_tray.saveSession() && m_panel && m_panel->isVisible())
                takeKeyboard(); // should the window manager have moved it meanwhile
        },
        Qt::QueuedConnection);
    picker->open();
}

void TrayDisplayPanelController::presentationModeChanged()
{
    m_frames.forget();
    if (m_panel)
        applyFrame(targetFrame(), false);
    updateWindowWatch();
}

std::optional<QRectF> TrayDisplayPanelController::noticeAnchor() const
{
    if (!m_panel)
        return std::nullopt;
    auto frames = m_frames; // answering must not move the remembered anchor
    if (const auto layout = frames.notchLayout(m_tray.mode(), TrayContent::of(m_tray), screens()))
        return layout->collapsedFrame;
    return frames.floatingCompactFrame(TrayContent::of(m_tray), screens(), storedFloatingFrame());
}

void TrayDisplayPanelController::samplePointer()
{
    if (!m_panel)
        return;
    // While it moves, the panel counts as where it is going.
    const QRectF frame = m_isApplyingFrame ? m_hoverFrame : QRectF(m_panel->geometry());
    const QPointF pointer = m_tray.services().pointerLocation();
    const bool hidden = m_tray.mode() == TrayMode::topCenter && m_collapsed && m_screenCovered;
    if (!m_isApplyingFrame)
        setHiddenByFullScreen(hidden);
    if (hidden) {
        // Out of sight, only the screen's top edge opens it.
        const QRectF edge(frame.left(), m_coveredScreenTop, frame.width(), 2);
        m_tray.hoverChanged(TrayHoverRegion::contains(pointer, edge, edge));
    } else {
        m_tray.hoverChanged(TrayHoverRegion::contains(pointer, frame, m_notchHoverFrame));
    }
    followPointer(pointer, std::exchange(m_movedSinceSample, false));
}

void TrayDisplayPanelController::startSampling(bool atOnce)
{
    if (!m_panel || !m_isShown)
        return;
    if (!m_hoverTimer.isActive())
        m_hoverTimer.start();
    if (atOnce)
        samplePointer();
}

void TrayDisplayPanelController::followPointer(const QPointF &pointer, bool moved)
{
    // Away from the tray, a still pointer gives the same sample every time:
    // the X server tells when it comes over the panel again (or, hidden by a
    // full-screen window, when it moves at all).
    const bool follows = m_panel && m_isShown
        && (m_isApplyingFrame || m_isMovingIsland || m_resizeStart || moved || isNearTray(pointer));
    if (follows && !m_hoverTimer.isActive())
        m_hoverTimer.start();
    else if (!follows)
        m_hoverTimer.stop();
}

bool TrayDisplayPanelController::isNearTray(const QPointF &pointer) const
{
    QRectF covered = QRectF(m_panel->geometry()).united(m_hoverFrame);
    if (m_notchHoverFrame)
        covered = covered.united(*m_notchHoverFrame);
    if (m_hiddenByFullScreen)
        covered = covered.united(QRectF(covered.left(), m_coveredScreenTop, covered.width(), 2));
    // The notch counts with its edges; a point is a pixel wide.
    return covered.adjusted(-1, -1, 1, 1).contains(pointer);
}

void TrayDisplayPanelController::pointerEntered()
{
    if (!m_hoverTimer.isActive())
        startSampling(true);
}

void TrayDisplayPanelController::pointerMoved()
{
    if (!m_hiddenByFullScreen)
        return;
    // Sampled at once, then at the usual pace while it keeps moving.
    if (m_hoverTimer.isActive())
        m_movedSinceSample = true;
    else
        startSampling(true);
}

void TrayDisplayPanelController::pointerPressed()
{
    if (!m_panel || !m_isShown || !m_panel->isVisible())
        return; // hidden: presses elsewhere are none of the tray's business
    // While it moves, the panel counts as where it is going.
    const QRectF frame = m_isApplyingFrame ? m_hoverFrame : QRectF(m_panel->geometry());
    if (!holds(frame, m_tray.services().pointerLocation()))
        m_tray.clickedOutside();
}

void TrayDisplayPanelController::windowsChanged()
{
    if (!m_watchesWindows)
        return;
    if (m_fullScreenPause.isActive()) {
        m_windowsChangedMeanwhile = true;
        return;
    }
    checkFullScreen();
}

void TrayDisplayPanelController::updateWindowWatch()
{
    const bool watches = m_isShown && m_panel && m_tray.mode() == TrayMode::topCenter && m_collapsed;
    if (watches == m_watchesWindows)
        return;
    m_watchesWindows = watches;
    m_fullScreenPause.cancel();
    m_windowsChangedMeanwhile = false;
    if (m_events == DesktopEvents::fromDesktop && QGuiApplication::platformName() == u"xcb"_qs)
        m_windowWatch = watches ? X11RootEvents::shared(X11RootEvents::Kind::windowChanges).watch() : nullptr;
    if (watches)
        checkFullScreen(); // what happened while it was open or hidden was not followed
}

void TrayDisplayPanelController::updateMotionWatch()
{
    // Over a full-screen window the panel takes no pointer, so no crossing
    // brings it back: the pointer's moves do.
    const bool watches = m_isShown && m_hiddenByFullScreen;
    if (m_events != DesktopEvents::fromDesktop || QGuiApplication::platformName() != u"xcb"_qs
        || watches == bool(m_motionWatch))
        return;
    m_motionWatch = watches ? X11RootEvents::shared(X11RootEvents::Kind::pointerMotion).watch() : nullptr;
}

void TrayDisplayPanelController::checkFullScreen()
{
    m_windowsChangedMeanwhile = false;
    const TrayScreens now = screens();
    m_screenCovered = now.target && m_coveredByFullScreen(now.target->frame);
    if (m_screenCovered)
        m_coveredScreenTop = now.target->frame.top();
    // Read at most once a pause; what changes meanwhile is read at its end.
    m_fullScreenPause.startAfter(fullScreenCheckPause, [this] {
        if (m_windowsChangedMeanwhile)
            checkFullScreen();
    });
    // While the panel moves, the sample after the move decides.
    if (!m_isApplyingFrame)
        setHiddenByFullScreen(m_tray.mode() == TrayMode::topCenter && m_collapsed && m_screenCovered);
}

void TrayDisplayPanelController::setHiddenByFullScreen(bool hidden)
{
    if (hidden == m_hiddenByFullScreen || !m_panel)
        return;
    m_hiddenByFullScreen = hidden;
    updateMotionWatch();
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
    if (const QScreen *primary = QGuiApplication::primaryScreen(); primary && connected.contains(primary))
        screens.mainVisibleFrame = X11WorkArea::visibleFrame(*primary);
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

QRectF TrayDisplayPanelController::targetFrame()
{
    return m_frames.target(m_tray.mode(), m_collapsed, TrayContent::of(m_tray), screens(), storedFloatingFrame());
}

void TrayDisplayPanelController::applyFrame(const QRectF &frame, bool animated)
{
    const int generation = ++m_frameGeneration;
    m_isApplyingFrame = true;
    const TrayContent content = TrayContent::of(m_tray);
    const auto layout = m_frames.notchLayout(m_tray.mode(), content, screens());
    m_hoverFrame = frame;
    m_notchHoverFrame = layout ? std::optional(layout->notch) : std::nullopt;
    m_panel->setNotchSize(layout ? layout->notch.size() : QSizeF(0, 0));
    m_panel->setCollapsed(m_collapsed);
    if (!m_collapsed)
        m_frames.expandedFrame = frame;
    m_presentation.setValues(presentationFor(frame, layout));

    const QRect geometry = frame.toAlignedRect();
    if (m_animation)
        m_animation->stop(); // deleted on stopping; the new frame starts from where it got to
    // The panel may come to stand under the pointer, or leave it: sampled
    // while it moves and once after.
    startSampling(false);
    if (!animated || !m_panel->isVisible()) {
        m_panel->setGeometry(geometry);
        m_isApplyingFrame = false;
        return;
    }
    auto *animation = new QPropertyAnimation(m_panel.get(), "geometry", m_panel.get());
    animation->setDuration(m_collapsed ? collapseMilliseconds : expandMilliseconds);
    animation->setEasingCurve(trayCurve(m_collapsed));
    animation->setEndValue(geometry);
    connect(animation, &QPropertyAnimation::finished, this, [this, generation] {
        // A later frame took over: its own completion finishes.
        if (generation == m_frameGeneration)
            m_isApplyingFrame = false;
    });
    m_animation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace glimpsehold
