/*
 * Draws the cached icon for an application identifier, or a smaller placeholder symbol when the
 * cache has none, centred in a square of fractional size.
 */
#include "looks/AppIcon.h"

#include "looks/Symbols.h"

#include <QPainter>

#include <cmath>

namespace glimpsehold {

AppIcon::AppIcon(std::optional<QString> bundleIdentifier, double size, QWidget *parent, AppIconCache &cache)
    : QWidget(parent), m_bundleIdentifier(std::move(bundleIdentifier)), m_size(size), m_cache(cache)
{
    // The layout may neither stretch nor squeeze the widget, so sizeHint() alone decides its size.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void AppIcon::setBundleIdentifier(std::optional<QString> bundleIdentifier)
{
    if (bundleIdentifier == m_bundleIdentifier)
        return;
    m_bundleIdentifier = std::move(bundleIdentifier);
    update();
}

void AppIcon::setIconSize(double size)
{
    if (size == m_size)
        return;
    m_size = size;
    updateGeometry();
    update();
}

QSize AppIcon::sizeHint() const
{
    // Rounded up so the square fits: a size of 18.5 gives a widget of 19, with the square 0.25 in
    // from each edge.
    const int side = int(std::ceil(m_size));
    return {side, side};
}

void AppIcon::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QRectF square(0, 0, m_size, m_size);
    square.moveCenter(QRectF(rect()).center());
    if (const std::optional<QIcon> icon = m_cache.icon(m_bundleIdentifier)) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Stretched to the square: the theme's nearest size, scaled smoothly.
        const int side = int(std::ceil(m_size));
        const QPixmap pixmap = icon->pixmap(QSize(side, side), devicePixelRatioF());
        // The source rectangle counts the pixmap's real pixels, which differ from the square's
        // units on a high-density screen.
        painter.drawPixmap(square, pixmap, QRectF(pixmap.rect()));
        return;
    }
    // A size of 20 gives a placeholder of 17, 1.5 in from each side.
    QRectF placeholder(0, 0, m_size * placeholderScale, m_size * placeholderScale);
    placeholder.moveCenter(square.center());
    Symbols::paint(painter, placeholder, u"app.dashed", palette().color(QPalette::WindowText));
}

} // namespace glimpsehold
