#include "tray/TrayDisplayPanelController.h"

#include "models/TrayColors.h"
#include "platform/DisplayIdentity.h"
#include "platform/ReduceMotion.h"
#include "platform/X11PointerButtons.h"
#include "services/tray/TrayController.h"
#include "tray/TrayGlassBackground.h"
#include "tray/TrayHoverRegion.h"
#include "tray/TrayRootView.h"
#include "tray/TraySilhouette.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace glimpsehold {

/// The tray's window: above everything, never taking focus, placed by us
/// rather than the window manager, shaped to the tray's outline. Closing it
/// hides the tray.
class TrayPanelWindow final : public QWidget {
public:
    /// A press moving further than this drags the floating island.
    static constexpr qreal dragThreshold = 4;

    TrayPanelWindow(TrayController &tray, TrayDisplayPanelController &controller)
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                               Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint),
          m_tray(tray), m_controller(controller), m_translucent(TrayGlassBackground::isTranslucent())
    {
        setWindowTitle(u"Glimpsehold Tray"_qs);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setFocusPolicy(Qt::NoFocus);
        if (m_translucent)
            setAttribute(Qt::WA_TranslucentBackground);
        resize(480, 280);
        create();
    }

    /// The root view, filling the window.
    void setView(QWidget *view)
    {
        m_view = view;
        m_view->setParent(this);
        m_view->setGeometry(rect());
    }

    /// The notch the outline is cut around (zero floating).
    void setNotchSize(const QSizeF &size)
    {
        if (size == m_notchSize)
            return;
        m_notchSize = size;
        updateShape();
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setClipPath(TraySilhouette{m_notchSize}.path(QRectF(rect())));
        TrayGlassBackground::paint(painter, QRectF(rect()), m_translucent);
    }
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        if (m_view)
            m_view->setGeometry(rect());
        updateShape();
    }
    // The floating island moves with a drag; a click on it opens it.
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && m_tray.mode() == TrayMode::floating)
            m_press = std::pair(event->globalPosition(), pos());
        QWidget::mousePressEvent(event);
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (!m_press)
            return;
        const QPointF moved = event->globalPosition() - m_press->first;
        if (!m_isDragging && std::hypot(moved.x(), moved.y()) > dragThreshold) {
            m_isDragging = true;
            m_tray.islandMoveChanged(true);
        }
        if (m_isDragging) {
            move(m_press->second + moved.toPoint());
            m_controller.windowMoved();
        }
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (!m_press)
            return;
        m_press.reset();
        if (std::exchange(m_isDragging, false))
            m_tray.islandMoveChanged(false);
        else if (m_tray.isCollapsed() && event->button() == Qt::LeftButton)
            m_tray.revealFromMenu();
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Escape && m_tray.escape())
            return;
        QWidget::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent *event) override
    {
        event->ignore(); // the panel never closes itself
        m_tray.hide();
    }

private:
    // Clicks outside the outline go to what lies below.
    void updateShape()
    {
        const QPainterPath outline = TraySilhouette{m_notchSize}.path(QRectF(rect()));
        setMask(QRegion(outline.toFillPolygon().toPolygon()));
    }

    TrayController &m_tray;
    TrayDisplayPanelController &m_controller;
    bool m_translucent;
    QWidget *m_view = nullptr;
    QSizeF m_notchSize{0, 0};
    /// Where the press began, on the desktop, and where the window stood.
    std::optional<std::pair<QPointF, QPoint>> m_press;
    bool m_isDragging = false;
};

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

} // namespace

TrayDisplayPanelController::TrayDisplayPanelController(TrayController &tray, std::optional<std::uint32_t> displayID,
                                                       ButtonSource pressedButtons)
    : m_tray(tray), m_displayID(displayID),
      m_pressedButtons(pressedButtons ? std::move(pressedButtons) : &X11PointerButtons::pressed)
{
    m_hoverTimer.setInterval(1000 / pointerSamplesPerSecond);
    m_hoverTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_hoverTimer, &QTimer::timeout, this, &TrayDisplayPanelController::samplePointer);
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
        auto *content = new QWidget; // the captures' grid takes this place
        m_panel->setView(new TrayView(m_tray, m_presentation, content,
                                      {TrayGlassBackground::isTranslucent(), ReduceMotion::isOn()}));
    }
    applyFrame(targetFrame(), false);
    m_panel->show();
    m_panel->raise();
    if (!m_hoverTimer.isActive())
        m_hoverTimer.start();
    samplePointer();
}

void TrayDisplayPanelController::hide()
{
    if (m_folderPicker)
        m_folderPicker->reject(); // its completion reports no folder
    m_hoverTimer.stop();
    if (m_panel)
        m_panel->hide();
}

void TrayDisplayPanelController::dispose()
{
    hide();
    ++m_frameGeneration; // no pending animation acts any more
    m_panel.reset();
}

void TrayDisplayPanelController::setCollapsed(bool collapsed)
{
    if (collapsed == m_collapsed && m_panel)
        return;
    m_collapsed = collapsed;
    if (m_panel)
        applyFrame(targetFrame(), m_panel->isVisible());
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
        const QRectF island(m_panel->geometry().topLeft(), m_hoverFrame.size());
        ++m_frameGeneration;
        if (m_animation)
            m_animation->stop();
        m_panel->setGeometry(island.toAlignedRect());
        m_isApplyingFrame = false;
        m_isMovingIsland = true;
        m_hoverFrame = island;
        rememberFrame();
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
    if (!m_panel)
        return;
    m_panel->setAttribute(Qt::WA_ShowWithoutActivating, !editing);
    if (editing) {
        m_panel->raise();
        m_panel->activateWindow();
    }
}

void TrayDisplayPanelController::chooseSaveFolder(const std::optional<QString> &startingAt,
                                                  std::function<void(std::optional<QString>)> completion)
{
    if (!m_panel) {
        completion(std::nullopt);
        return;
    }
    auto *picker = new QFileDialog(m_panel.get(), u"Choose a Folder"_qs, startingAt.value_or(QString()));
    picker->setAttribute(Qt::WA_DeleteOnClose);
    picker->setFileMode(QFileDialog::Directory);
    picker->setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    picker->setLabelText(QFileDialog::Accept, u"Choose"_qs);
    picker->setWindowModality(Qt::WindowModal);
    picker->setWindowFlag(Qt::WindowStaysOnTopHint);
    m_folderPicker = picker;
    // finished() comes once, whether chosen, cancelled or rejected by hide().
    connect(picker, &QFileDialog::finished, picker, [picker, completion = std::move(completion)](int result) {
        const QStringList chosen = picker->selectedFiles();
        completion(result == QDialog::Accepted && !chosen.isEmpty() ? std::optional(chosen.first()) : std::nullopt);
    });
    picker->open();
}

void TrayDisplayPanelController::presentationModeChanged()
{
    m_frames.forget();
    if (m_panel)
        applyFrame(targetFrame(), false);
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
    const QRectF frame = m_isApplyingFrame ? m_hoverFrame : QRectF(m_panel->geometry());
    const QPointF pointer = m_tray.services().pointerLocation();
    const Qt::MouseButtons buttons = m_pressedButtons();
    const bool pressed = (buttons & ~m_lastButtons) != Qt::NoButton;
    m_lastButtons = buttons;
    // While it moves, the panel counts as where it is going.
    if (pressed && !holds(frame, pointer) && m_panel->isVisible())
        m_tray.clickedOutside();
    m_tray.hoverChanged(TrayHoverRegion::contains(pointer, frame, m_notchHoverFrame));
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
        screens.visibleFrames.append(screen->availableGeometry());
    if (const QScreen *primary = QGuiApplication::primaryScreen(); primary && connected.contains(primary))
        screens.mainVisibleFrame = primary->availableGeometry();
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
    if (!m_collapsed)
        m_frames.expandedFrame = frame;
    m_presentation.setValues(presentationFor(frame, layout));

    const QRect geometry = frame.toAlignedRect();
    if (m_animation)
        m_animation->stop(); // deleted on stopping; the new frame starts from where it got to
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
