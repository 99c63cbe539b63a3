/*
 * Tells its owner through callbacks when it loses activation or gets Escape, and does not hide
 * itself. On X11 without translucency it also cuts its window to the card outline that the owner
 * supplies.
 */
#include "library/FinderPanel.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainterPath>
#include <QRegion>

namespace glimpsehold {

FinderPanel::FinderPanel(bool translucent)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_translucent(translucent),
      m_onX11(QGuiApplication::platformName() == u"xcb"_qs)
{
    setWindowTitle(u"Go to Folder"_qs);
    setAttribute(Qt::WA_TranslucentBackground, translucent);
}

void FinderPanel::setCardOutline(const QRect &card, int radius)
{
    if (m_translucent || !m_onX11)
        return;
    QPainterPath outline;
    outline.addRoundedRect(QRectF(card), radius, radius);
    // A mask either keeps a pixel or drops it, so the curve is reduced to a polygon with
    // whole-number points and the corners have no soft edge.
    setMask(QRegion(outline.toFillPolygon().toPolygon()));
}

void FinderPanel::present()
{
    show();
    if (m_onX11)
        raise(); // a panel still fading out comes back on top
    activateWindow();
}

bool FinderPanel::event(QEvent *event)
{
    // The base class finishes with the event before the owner hears of the deactivation.
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::WindowDeactivate && onResignKey)
        onResignKey();
    return handled;
}

void FinderPanel::keyPressEvent(QKeyEvent *event)
{
    // Escape with a modifier goes on to the base class. A plain Escape stops here even when no
    // callback is set.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (onCancel)
            onCancel();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace glimpsehold
