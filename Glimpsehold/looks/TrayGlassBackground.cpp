#include "looks/TrayGlassBackground.h"

#include "models/TrayColors.h"
#include "platform/x11/X11Compositor.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>

namespace glimpsehold::TrayGlassBackground {

bool isTranslucent()
{
    static const bool translucent = QGuiApplication::platformName() == u"xcb"_qs &&
                                    X11Compositor::isRunningOnQtDisplay();
    return translucent;
}

void paint(QPainter &painter, const QRectF &rect, bool translucent)
{
    if (!translucent) {
        painter.fillRect(rect, TrayColors::panel());
        return;
    }
    // No blur behind us: a deeper dimming than the design's stands in for it,
    // so text stays readable over a busy desktop.
    QColor base = TrayColors::panel();
    base.setAlphaF(0.86f);
    painter.fillRect(rect, base);
    painter.fillRect(rect, QColor::fromRgbF(0, 0, 0, 0.52f * 0.3f));
    QLinearGradient sheen(rect.topLeft(), rect.bottomRight());
    sheen.setColorAt(0.0, QColor::fromRgbF(1, 1, 1, 0.035f));
    sheen.setColorAt(0.5, Qt::transparent);
    sheen.setColorAt(1.0, QColor::fromRgbF(0, 0, 0, 0.025f));
    painter.fillRect(rect, sheen);
}

} // namespace glimpsehold::TrayGlassBackground
