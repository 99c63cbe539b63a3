#include "services/tray/TrayPanelPolicy.h"

#include "services/tray/TrayPanelFrames.h"

#include <utility>

namespace glimpsehold {

TrayPanelPolicy::TrayPanelPolicy(Clock &clock, std::function<QPointF()> pointer, Panel panel,
                                 std::unique_ptr<TrayDesktop> desktop, QObject *parent)
    : QObject(parent), m_pointer(std::move(pointer)), m_panel(std::move(panel)), m_desktop(std::move(desktop)),
      m_samples(clock), m_fullScreenPause(clock)
{
    connect(m_desktop.get(), &TrayDesktop::pressed, this, &TrayPanelPolicy::pressed);
    connect(m_desktop.get(), &TrayDesktop::pointerMoved, this, &TrayPanelPolicy::pointerMoved);
    connect(m_desktop.get(), &TrayDesktop::windowsChanged, this, &TrayPanelPolicy::windowsChanged);
}

TrayPanelPolicy::~TrayPanelPolicy() = default;

void TrayPanelPolicy::shown()
{
    m_isShown = true;
    if (!m_pressWatch)
        m_pressWatch = m_desktop->watch(TrayDesktop::Events::presses);
    updateWindowWatch();
}

void TrayPanelPolicy::hidden()
{
    m_isShown = false;
    m_pressWatch.reset();
    m_samples.cancel();
    m_movedSinceSample = false;
    updateWindowWatch();
    updateMotionWatch();
}

void TrayPanelPolicy::windowDisposed()
{
    hidden();
    m_hiddenByFullScreen = false; // a new window starts in sight
}

void TrayPanelPolicy::setMode(TrayMode mode)
{
    m_mode = mode;
    updateWindowWatch();
}

void TrayPanelPolicy::setCollapsed(bool collapsed)
{
    m_collapsed = collapsed;
    updateWindowWatch();
}

void TrayPanelPolicy::frameChanging(const QRectF &frame, const std::optional<QRectF> &notch)
{
    m_frame = frame;
    m_notch = notch;
    m_isMoving = true;
    // The panel may come to stand under the pointer, or leave it: sampled
    // while it moves and once after.
    startSampling(false);
}

void TrayPanelPolicy::frameSettled()
{
    m_isMoving = false;
}

void TrayPanelPolicy::setFrame(const QRectF &frame)
{
    m_frame = frame;
}

void TrayPanelPolicy::setDragged(bool dragged)
{
    m_isDragged = dragged;
    if (dragged)
        startSampling(false);
}

QRectF TrayPanelPolicy::frameNow(const QRectF &window) const
{
    // While it moves, the panel counts as where it is going.
    return m_isMoving ? m_frame : window;
}

bool TrayPanelPolicy::stepsAside() const
{
    return m_mode == TrayMode::topCenter && m_collapsed && m_screenCovered;
}

void TrayPanelPolicy::samplePointer()
{
    const std::optional<QRectF> window = m_panel.windowFrame();
    if (!window)
        return;
    const QRectF frame = frameNow(*window);
    const QPointF pointer = m_pointer();
    const bool aside = stepsAside();
    if (!m_isMoving)
        setHiddenByFullScreen(aside);
    if (aside) {
        // Out of sight, only the screen's top edge opens it.
        const QRectF edge(frame.left(), m_coveredScreenTop, frame.width(), 2);
        emit sampled(m_panel.isOverOutline(pointer, edge, edge));
    } else {
        emit sampled(m_panel.isOverOutline(pointer, frame, m_notch));
    }
    followPointer(pointer, std::exchange(m_movedSinceSample, false));
}

void TrayPanelPolicy::scheduleSample()
{
    m_samples.startAfter(sampleInterval, [this] { samplePointer(); });
}

void TrayPanelPolicy::startSampling(bool atOnce)
{
    if (!m_isShown || !m_panel.windowFrame())
        return;
    if (!m_samples.isActive())
        scheduleSample();
    if (atOnce)
        samplePointer();
}

void TrayPanelPolicy::followPointer(const QPointF &pointer, bool moved)
{
    // Away from the tray, a still pointer gives the same sample every time:
    // the desktop tells when it comes over the panel again (or, hidden by a
    // full-screen window, when it moves at all).
    const std::optional<QRectF> window = m_panel.windowFrame();
    const bool follows =
        window && m_isShown && (m_isMoving || m_isDragged || moved || isNearTray(pointer, *window));
    if (follows && !m_samples.isActive())
        scheduleSample();
    else if (!follows)
        m_samples.cancel();
}

bool TrayPanelPolicy::isNearTray(const QPointF &pointer, const QRectF &window) const
{
    QRectF covered = window.united(m_frame);
    if (m_notch)
        covered = covered.united(*m_notch);
    if (m_hiddenByFullScreen)
        covered = covered.united(QRectF(covered.left(), m_coveredScreenTop, covered.width(), 2));
    // The notch counts with its edges; a point is a pixel wide.
    return covered.adjusted(-1, -1, 1, 1).contains(pointer);
}

void TrayPanelPolicy::pointerEntered()
{
    if (!m_samples.isActive())
        startSampling(true);
}

void TrayPanelPolicy::pointerMoved()
{
    if (!m_hiddenByFullScreen)
        return;
    // Sampled at once, then at the usual pace while it keeps moving.
    if (m_samples.isActive())
        m_movedSinceSample = true;
    else
        startSampling(true);
}

void TrayPanelPolicy::pressed()
{
    const std::optional<QRectF> window = m_panel.windowFrame();
    if (!window || !m_isShown || !m_panel.isWindowVisible())
        return; // hidden: presses elsewhere are none of the tray's business
    if (!holds(frameNow(*window), m_pointer()))
        emit pressedOutside();
}

void TrayPanelPolicy::windowsChanged()
{
    if (!m_windowWatch)
        return;
    if (m_fullScreenPause.isActive()) {
        m_windowsChangedMeanwhile = true;
        return;
    }
    checkFullScreen();
}

void TrayPanelPolicy::updateWindowWatch()
{
    const bool watches = m_isShown && m_panel.windowFrame() && m_mode == TrayMode::topCenter && m_collapsed;
    if (watches == bool(m_windowWatch))
        return;
    m_fullScreenPause.cancel();
    m_windowsChangedMeanwhile = false;
    m_windowWatch = watches ? m_desktop->watch(TrayDesktop::Events::windowChanges) : nullptr;
    if (watches)
        checkFullScreen(); // what happened while it was open or hidden was not followed
}

void TrayPanelPolicy::updateMotionWatch()
{
    // Over a full-screen window the panel takes no pointer, so no crossing
    // brings it back: the pointer's moves do.
    const bool watches = m_isShown && m_hiddenByFullScreen;
    if (watches != bool(m_motionWatch))
        m_motionWatch = watches ? m_desktop->watch(TrayDesktop::Events::pointerMotion) : nullptr;
}

void TrayPanelPolicy::checkFullScreen()
{
    m_windowsChangedMeanwhile = false;
    const std::optional<QRectF> screen = m_panel.screenFrame();
    m_screenCovered = screen && m_desktop->isCoveredByFullScreen(*screen);
    if (m_screenCovered)
        m_coveredScreenTop = screen->top();
    // Read at most once a pause; what changes meanwhile is read at its end.
    m_fullScreenPause.startAfter(fullScreenCheckPause, [this] {
        if (m_windowsChangedMeanwhile)
            checkFullScreen();
    });
    // While the panel moves, the sample after the move decides.
    if (!m_isMoving)
        setHiddenByFullScreen(stepsAside());
}

void TrayPanelPolicy::setHiddenByFullScreen(bool hidden)
{
    if (hidden == m_hiddenByFullScreen || !m_panel.windowFrame())
        return;
    m_hiddenByFullScreen = hidden;
    updateMotionWatch();
    emit hiddenByFullScreenChanged(hidden);
}

} // namespace glimpsehold
