/*
 * Turns a drag with the left button into start, distance and end callbacks; m_pressX holds a value
 * just while a drag runs.
 */
#include "tray/TrayEdgeGrip.h"

#include <QMouseEvent>

namespace glimpsehold {

TrayEdgeGrip::TrayEdgeGrip(QWidget *parent) : QWidget(parent)
{
    setCursor(Qt::SizeHorCursor);
}

void TrayEdgeGrip::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || m_pressX)
        return;
    // Global, because the strip may move along with the edge it drags, which would shift local
    // positions.
    m_pressX = event->globalPosition().x();
    if (onStarted)
        onStarted();
}

void TrayEdgeGrip::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressX && onDragged)
        onDragged(event->globalPosition().x() - *m_pressX);
}

void TrayEdgeGrip::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressX)
        return;
    m_pressX.reset();
    if (onEnded)
        onEnded();
}

} // namespace glimpsehold
