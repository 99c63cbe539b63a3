#include "tray/TrayIslandHandle.h"

#include "models/TrayGestures.h"

#include <QGuiApplication>
#include <QMouseEvent>

#include <utility>

namespace glimpsehold {

TrayIslandHandle::TrayIslandHandle(QWidget *parent) : QWidget(parent)
{
    setCursor(Qt::OpenHandCursor);
    setAccessibleName(u"Move floating island"_qs);
}

void TrayIslandHandle::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || m_press)
        return; // a second press during a move is ignored
    m_press = std::pair(event->globalPosition(), window()->pos());
    m_didDrag = false;
    QGuiApplication::setOverrideCursor(Qt::ClosedHandCursor);
}

void TrayIslandHandle::mouseMoveEvent(QMouseEvent *event)
{
    follow(event->globalPosition());
}

void TrayIslandHandle::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_press)
        return;
    follow(event->globalPosition());
    const bool moved = std::exchange(m_didDrag, false);
    m_press.reset();
    QGuiApplication::restoreOverrideCursor();
    if (moved && onInteraction)
        onInteraction(false);
    if (!moved && onClick)
        onClick();
}

void TrayIslandHandle::follow(const QPointF &pointer)
{
    if (!m_press)
        return;
    const auto &[pointerStart, windowStart] = *m_press;
    // Once moved, it stays a move, even back at the start.
    if (!m_didDrag && !TrayGestures::movedBeyond(pointerStart, pointer, TrayGestures::islandDragThreshold))
        return;
    // A press while the panel is still moving (opening, say) is no move of
    // the island until the pointer moves it.
    if (!std::exchange(m_didDrag, true) && onInteraction)
        onInteraction(true);
    window()->move(windowStart + (pointer - pointerStart).toPoint());
    if (onMoved)
        onMoved();
}

} // namespace glimpsehold
