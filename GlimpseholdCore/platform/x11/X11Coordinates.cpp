/*
 * Converts rectangles between native and logical pixels by scaling distances from a screen's
 * top-left corner, which is the same point in both systems. toLogical() picks the screen itself
 * through screenFor(), while toNative() is told which one to use.
 */
#include "platform/x11/X11Coordinates.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace glimpsehold {

QRect ScreenScale::native() const
{
    return {logical.topLeft(), QSize(int(std::lround(logical.width() * scale)), int(std::lround(logical.height() * scale)))};
}

namespace X11Coordinates {

QList<ScreenScale> screens()
{
    QList<ScreenScale> result;
    for (const QScreen *screen : QGuiApplication::screens())
        result.append({screen->geometry(), screen->devicePixelRatio()});
    return result;
}

const ScreenScale *screenFor(const QRect &native, const QList<ScreenScale> &screens)
{
    // The returned pointer points into the caller's list, which must outlive it.
    const QPoint centre = native.center();
    for (const ScreenScale &screen : screens) {
        if (screen.native().contains(centre))
            return &screen;
    }
    const ScreenScale *best = screens.isEmpty() ? nullptr : &screens.first();
    qint64 bestArea = 0;
    for (const ScreenScale &screen : screens) {
        const QRect overlap = screen.native().intersected(native);
        const qint64 area = qint64(overlap.width()) * overlap.height();
        // Strictly greater, so on a tie the earlier screen wins, and the first one stays when
        // nothing overlaps.
        if (area > bestArea) {
            best = &screen;
            bestArea = area;
        }
    }
    return best;
}

QRectF toLogical(const QRect &native, const QList<ScreenScale> &screens)
{
    const ScreenScale *screen = screenFor(native, screens);
    if (!screen || screen->scale <= 0)
        return native;
    const QPointF origin = screen->logical.topLeft();
    // With a screen at 1920 and scale 2, native x 2120 becomes 1920 + 200 / 2 = 2020.
    return {origin + QPointF(native.topLeft() - screen->logical.topLeft()) / screen->scale,
            QSizeF(native.size()) / screen->scale};
}

QRect toNative(const QRectF &logical, const ScreenScale &screen)
{
    const QPointF origin = screen.logical.topLeft();
    const QPointF topLeft = origin + (logical.topLeft() - origin) * screen.scale;
    const QPointF bottomRight = origin + (logical.bottomRight() - origin) * screen.scale;
    // A hair of tolerance, so 33.3333 points at 1.5 are 50 pixels, not 51.
    constexpr qreal slack = 1e-6;
    // Rounding the corners rather than the size covers every pixel touched: edges at 10.4 and 20.2
    // become 10 and 21, a width of 11.
    const QPoint from(int(std::floor(topLeft.x() + slack)), int(std::floor(topLeft.y() + slack)));
    const QPoint to(int(std::ceil(bottomRight.x() - slack)), int(std::ceil(bottomRight.y() - slack)));
    return {from, QSize(to.x() - from.x(), to.y() - from.y())};
}

} // namespace X11Coordinates
} // namespace glimpsehold
