/*
 * Remembers where the left button went down and hands the move to the window system once the
 * pointer has gone far enough, while a double-click toggles the window's size.
 */
#include "library/WindowDragArea.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWindow>

namespace glimpsehold {

WindowDragArea::WindowDragArea(QWidget *parent) : QWidget(parent) {}

void WindowDragArea::toggleMaximized(QWidget *window)
{
    if (!window)
        return;
    if (window->isMaximized())
        window->showNormal();
    else
        window->showMaximized();
}

void WindowDragArea::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_pressedAt = event->globalPosition().toPoint();
    event->accept();
}

void WindowDragArea::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressedAt || !(event->buttons() & Qt::LeftButton))
        return;
    // Sideways and vertical travel are added: with a drag distance of 10, 6 right and 4 down start
    // the move.
    if ((event->globalPosition().toPoint() - *m_pressedAt).manhattanLength() < QApplication::startDragDistance())
        return;
    // Forgotten before the move begins, so one press starts at most one.
    m_pressedAt.reset();
    if (QWindow *handle = window()->windowHandle())
        handle->startSystemMove();
}

void WindowDragArea::mouseReleaseEvent(QMouseEvent *event)
{
    m_pressedAt.reset();
    event->accept();
}

void WindowDragArea::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A third click arrives as a plain press again: it can start a move.
    m_pressedAt.reset();
    // An area that is itself the top-level window is not maximized.
    if (event->button() == Qt::LeftButton && window() != this)
        toggleMaximized(window());
    event->accept();
}

} // namespace glimpsehold
