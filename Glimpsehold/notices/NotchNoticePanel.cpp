/*
 * Hosts the notice view in a top-level window that the controller moves, fills and reuses. The
 * translucency given at construction decides how the corners are kept clear: by transparent
 * painting, or on X11 by a mask cut to the tray's outline. That mask depends on both the window's
 * size and the notch size, so a change of either leads to updateShape().
 */
#include "notices/NotchNoticePanel.h"

#include "models/TrayColors.h"
#include "notices/NotchNoticePresentation.h"
#include "notices/NotchNoticeView.h"
#include "looks/TraySilhouette.h"

#include <QGuiApplication>
#include <QPainterPath>
#include <QRegion>
#include <QWindow>

namespace glimpsehold {

NotchNoticePanel::NotchNoticePanel(NotchNoticePresentation &presentation, NotchNoticeView *view, bool translucent)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint),
      m_presentation(presentation), m_view(view), m_translucent(translucent),
      m_onX11(QGuiApplication::platformName() == u"xcb"_qs)
{
    setWindowTitle(u"Glimpsehold Status"_qs);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11NetWmWindowTypeNotification);
    setFocusPolicy(Qt::NoFocus);
    if (translucent) {
        setAttribute(Qt::WA_TranslucentBackground);
    } else {
        // Without a compositor the clear corners would show garbage: paint the
        // panel colour and cut the window to the outline instead.
        QPalette dark = palette();
        dark.setColor(QPalette::Window, TrayColors::panel());
        setPalette(dark);
        setAutoFillBackground(true);
    }
    m_view->setParent(this);
    m_view->setTranslucent(translucent);
    connect(&m_presentation, &NotchNoticePresentation::geometryChanged, this, &NotchNoticePanel::updateShape);
    // Makes the native window now: windowHandle() is null before that, and the controller calls
    // setPassesInput() ahead of the first showAt(), where the flag would be lost.
    create();
}

void NotchNoticePanel::setPassesInput(bool passes)
{
    if (QWindow *window = windowHandle())
        window->setFlag(Qt::WindowTransparentForInput, passes);
}

bool NotchNoticePanel::passesInput() const
{
    const QWindow *window = windowHandle();
    return window && window->flags().testFlag(Qt::WindowTransparentForInput);
}

void NotchNoticePanel::showAt(const QRect &frame)
{
    setGeometry(frame);
    // No layout sizes the view, and a hidden widget gets its resize event only once shown, so the
    // view is fitted by hand first.
    m_view->setGeometry(rect());
    show();
    if (m_onX11)
        raise(); // an already visible panel goes back on top

}

void NotchNoticePanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_view->setGeometry(rect());
    updateShape();
}

void NotchNoticePanel::updateShape()
{
    if (m_translucent || !m_onX11)
        return;
    const QPainterPath outline = TraySilhouette{m_presentation.notchSize()}.path(QRectF(rect()));
    // A region is made of whole pixels, so the outline's fractional points are rounded.
    setMask(QRegion(outline.toFillPolygon().toPolygon()));
}

} // namespace glimpsehold
