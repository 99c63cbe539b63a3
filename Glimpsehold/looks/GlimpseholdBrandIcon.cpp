/*
 * Loads one SVG renderer on demand and draws it through the caller's painter; a failed load is
 * kept as null, so it is not tried again.
 */
#include "looks/GlimpseholdBrandIcon.h"

#include "looks/LooksResources.h"

#include <QSvgRenderer>

namespace glimpsehold::GlimpseholdBrandIcon {

namespace {
const QString resourcePath = u":/looks/GlimpseholdMark.svg"_qs;
}

QSvgRenderer *image()
{
    static QSvgRenderer *const mark = [] () -> QSvgRenderer * {
        LooksResources::ensureLoaded();
        auto *renderer = new QSvgRenderer(resourcePath);
        if (renderer->isValid())
            return renderer;
        delete renderer;
        return nullptr;
    }();
    return mark;
}

bool paint(QPainter &painter, const QRectF &frame)
{
    QSvgRenderer *mark = image();
    if (!mark)
        return false;
    // A 100 by 50 view box in a 40 by 40 frame becomes 40 by 20, then moves to the frame's centre.
    QSizeF size = mark->viewBoxF().size();
    size.scale(frame.size(), Qt::KeepAspectRatio);
    QRectF fitted(QPointF(), size);
    fitted.moveCenter(frame.center());
    mark->render(&painter, fitted);
    return true;
}

} // namespace glimpsehold::GlimpseholdBrandIcon
