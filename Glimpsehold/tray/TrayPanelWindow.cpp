#include "tray/TrayPanelWindow.h"

#include "models/TrayStyle.h"
#include "services/tray/TrayController.h"
#include "tray/TrayContentView.h"
#include "tray/TrayDisplayPanelController.h"
#include "tray/TrayEdgeGrip.h"
#include "looks/TrayGlassBackground.h"
#include "tray/TrayHitTesting.h"
#include "tray/TrayInlineForm.h"
#include "tray/TrayIslandHandle.h"
#include "looks/TraySilhouette.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

namespace glimpsehold {

namespace {

// About the header's and the footer's height: the open island is moved by its
// header band, and the side grips keep clear of both.
constexpr int headerBandHeight = 44;
constexpr int footerBandHeight = 52;
// The open floating tray is moved by its header, short of the pin at its trailing edge.
constexpr int islandHeaderTrailingRoom = 50;

} // namespace

TrayPanelWindow::TrayPanelWindow(TrayController &tray, TrayDisplayPanelController &controller)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus
                           | Qt::X11BypassWindowManagerHint),
      m_tray(tray), m_controller(controller), m_translucent(TrayGlassBackground::isTranslucent()),
      m_content(new TrayContentView(tray, this)), m_islandHandle(new TrayIslandHandle(this)),
      m_leftGrip(makeGrip(false)), m_rightGrip(makeGrip(true))
{
    setWindowTitle(u"Glimpsehold Tray"_qs);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    if (m_translucent)
        setAttribute(Qt::WA_TranslucentBackground);
    m_islandHandle->setToolTip(u"Drag the header to move the island"_qs);
    m_islandHandle->onInteraction = [this](bool started) { m_tray.islandMoveChanged(started); };
    m_islandHandle->onMoved = [this] { m_controller.windowMoved(); };
    m_islandHandle->onClick = [this] {
        if (m_tray.isCollapsed())
            m_tray.revealFromMenu();
    };
    resize(480, 280);
    create();
    windowHandle()->installEventFilter(this);
    setCollapsed(true);
}

TrayEdgeGrip *TrayPanelWindow::makeGrip(bool rightEdge)
{
    auto *grip = new TrayEdgeGrip(this);
    grip->onStarted = [this] { m_controller.liveResizeStarted(); };
    grip->onDragged = [this, rightEdge](qreal dx) { m_controller.liveResized(dx, rightEdge); };
    grip->onEnded = [this] { m_controller.liveResizeEnded(); };
    return grip;
}

void TrayPanelWindow::setRootView(QWidget *view)
{
    m_rootView = view;
    view->setParent(this);
    for (QWidget *overlay : {static_cast<QWidget *>(m_islandHandle), static_cast<QWidget *>(m_leftGrip),
                             static_cast<QWidget *>(m_rightGrip)})
        overlay->setParent(view);
    view->show();
    setCollapsed(m_collapsed);
}

void TrayPanelWindow::setNotchSize(const QSizeF &size)
{
    if (size == m_notchSize)
        return;
    m_notchSize = size;
    updateShape();
    placeChildren();
    update();
}

void TrayPanelWindow::setCollapsed(bool collapsed)
{
    m_collapsed = collapsed;
    const bool floating = m_tray.mode() == TrayMode::floating;
    m_islandHandle->setVisible(floating);
    m_leftGrip->setVisible(!collapsed);
    m_rightGrip->setVisible(!collapsed);
    placeChildren();
}

void TrayPanelWindow::placeChildren()
{
    const int notch = int(m_notchSize.height() > 0 ? m_notchSize.height() + TrayStyle::notchGap : 0);
    const int top = notch + headerBandHeight;
    // Below a notch the outline is narrower by its ears.
    const int inset = int(m_notchSize.height() > 0 ? TraySilhouette::earRadius(height()) : 0);
    if (m_rootView)
        m_rootView->setGeometry(rect());
    // Compact, the whole island is its handle; open, the header band is.
    m_islandHandle->setGeometry(m_collapsed ? rect() : QRect(0, 0, std::max(0, width() - islandHeaderTrailingRoom), top));
    m_islandHandle->raise();
    // The grips run along the sides below the notch, where the outline is straight.
    const int gripTop = notch + headerBandHeight / 2;
    const int gripHeight = std::max(0, height() - gripTop - footerBandHeight);
    m_leftGrip->setGeometry(inset, gripTop, TrayEdgeGrip::thickness, gripHeight);
    m_rightGrip->setGeometry(width() - inset - TrayEdgeGrip::thickness, gripTop, TrayEdgeGrip::thickness, gripHeight);
    m_leftGrip->raise();
    m_rightGrip->raise();
}

void TrayPanelWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipPath(TraySilhouette{m_notchSize}.path(QRectF(rect())));
    TrayGlassBackground::paint(painter, QRectF(rect()), m_translucent);
}

void TrayPanelWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateShape();
    placeChildren();
}

void TrayPanelWindow::keyPressEvent(QKeyEvent *event)
{
    // Keys that reach a panel which gave up the keyboard (no window took it
    // from it since) are not the user's answer to the tray.
    if (event->key() == Qt::Key_Escape && m_controller.keyboard().hasKeyboard() && m_tray.escape())
        return;
    QWidget::keyPressEvent(event);
}

void TrayPanelWindow::closeEvent(QCloseEvent *event)
{
    event->ignore(); // the panel never closes itself
    m_tray.hide();
}

bool TrayPanelWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != windowHandle())
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Enter:
    case QEvent::MouseMove:
    case QEvent::DragEnter:
    case QEvent::DragMove:
        // The pointer came over the panel: it is followed until it leaves the tray.
        m_controller.policy().pointerEntered();
        break;
    default:
        break;
    }
    if (event->type() == QEvent::MouseButtonPress) {
        const auto *press = static_cast<QMouseEvent *>(event);
        QWidget *target = childAt(press->position().toPoint());
        // The press still reaches what it lands on.
        if (press->button() == Qt::LeftButton && !TrayHitTesting::preservesSelection(target))
            m_tray.clearSelection();
        // The inline form takes typing once pressed, even after the panel
        // gave up the keyboard.
        for (QWidget *widget = target; widget && widget != this; widget = widget->parentWidget()) {
            if (qobject_cast<TraySaveView *>(widget)) {
                m_controller.keyboard().formPressed();
                break;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TrayPanelWindow::updateShape()
{
    const QPainterPath outline = TraySilhouette{m_notchSize}.path(QRectF(rect()));
    setMask(QRegion(outline.toFillPolygon().toPolygon()));
}

} // namespace glimpsehold
