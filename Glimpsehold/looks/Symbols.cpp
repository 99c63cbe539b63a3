/*
 * Turns a symbol name into an icon and the icon into a tinted image. The table leads to a desktop
 * icon if the theme has it, else an embedded SVG is tried; pixmap() renders the result at device
 * resolution and recolours it for paint(). A failed look-up travels up as a null icon, then a null
 * pixmap, and ends as false from paint(). No result is kept here, so each call looks the icon up
 * again.
 */
#include "looks/Symbols.h"

#include "looks/LooksResources.h"

#include <QFile>
#include <QPainter>

#include <cmath>

namespace glimpsehold::Symbols {

namespace {

// Both views point at string literals, so the table can be constexpr and owns no memory.
struct Entry {
    QStringView symbol;
    QStringView freedesktop;
};

// One row per symbol the views use. A symbol with an SVG of its own in
// resources/symbols/ still shows the desktop's icon where the theme has one.
constexpr Entry entries[] = {
    {u"app.dashed", u""},
    {u"arrow.triangle.2.circlepath", u"view-refresh-symbolic"},
    {u"arrow.up.forward.square", u""},
    {u"arrow.uturn.backward", u"edit-undo-symbolic"},
    {u"camera.viewfinder", u"applets-screenshooter-symbolic"},
    {u"checkmark", u"object-select-symbolic"},
    {u"checkmark.circle.fill", u"emblem-ok-symbolic"},
    // Ours: themes draw "go-next" as anything from a chevron to a filled triangle.
    {u"chevron.right", u""},
    {u"circle.lefthalf.filled", u"preferences-desktop-appearance-symbolic"},
    {u"doc.on.doc", u"edit-copy-symbolic"},
    {u"exclamationmark.circle", u""},
    {u"exclamationmark.triangle.fill", u"dialog-warning-symbolic"},
    // Outline and filled forms are ours alike, so a selected one matches its outline.
    {u"folder", u""},
    {u"folder.badge.plus", u"folder-new-symbolic"},
    {u"folder.fill", u""},
    {u"gearshape", u"emblem-system-symbolic"},
    {u"line.3.horizontal.decrease", u""},
    {u"list.bullet", u"view-list-symbolic"},
    {u"macwindow", u"focus-windows-symbolic"},
    {u"magnifyingglass", u"edit-find-symbolic"},
    {u"menubar.dock.rectangle", u"video-display-symbolic"},
    {u"moon", u"weather-clear-night-symbolic"},
    {u"paintpalette", u""},
    {u"photo", u"image-x-generic-symbolic"},
    {u"photo.badge.exclamationmark", u"image-missing-symbolic"},
    {u"photo.on.rectangle", u""},
    {u"pin", u""},
    {u"pin.fill", u""},
    {u"plus", u"list-add-symbolic"},
    {u"rectangle.dashed", u"edit-select-all-symbolic"},
    {u"sidebar.right", u""},
    {u"sidebar.squares.right", u""},
    {u"square.and.arrow.down", u""},
    {u"square.and.arrow.down.on.square", u""},
    {u"square.grid.2x2", u"view-grid-symbolic"},
    {u"square.stack.3d.up", u""},
    {u"sun.max", u"weather-clear-symbolic"},
    {u"text.badge.xmark", u""},
    {u"text.viewfinder", u""},
    {u"trash", u"user-trash-symbolic"},
    {u"tray", u""},
    {u"tray.fill", u""},
};

// Builds the path without checking the table or the file; icon() tests whether the file exists.
QString ownPath(QStringView symbol)
{
    LooksResources::ensureLoaded();
    return u":/looks/symbols/%1.svg"_qs.arg(symbol);
}

} // namespace

QString freedesktopName(QStringView symbol)
{
    for (const Entry &entry : entries) {
        if (entry.symbol == symbol)
            return entry.freedesktop.toString();
    }
    return {};
}

QIcon icon(QStringView symbol)
{
    const QString themed = freedesktopName(symbol);
    if (!themed.isEmpty() && QIcon::hasThemeIcon(themed))
        return QIcon::fromTheme(themed);
    // Tried for any name the theme did not serve, whether or not the table has a row for it.
    const QString own = ownPath(symbol);
    if (QFile::exists(own))
        return QIcon(own);
    return {};
}

QPixmap pixmap(QStringView symbol, int side, const QColor &color, qreal devicePixelRatio)
{
    const QIcon found = icon(symbol);
    if (found.isNull() || side <= 0)
        return {};
    // A side of 10 at a ratio of 1.5 gives 15 real pixels.
    const int pixels = int(std::lround(side * devicePixelRatio));
    QPixmap tinted(pixels, pixels);
    // A new pixmap's content is undefined, and SourceIn needs zero alpha wherever the icon draws
    // nothing.
    tinted.fill(Qt::transparent);
    {
        // The block ends the painter before the pixmap is changed and returned.
        QPainter painter(&tinted);
        found.paint(&painter, QRect(0, 0, pixels, pixels));
        // Keep the drawing's coverage, replace its colours.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(tinted.rect(), color);
    }
    // Set after painting: set earlier, it would scale the painter's coordinates, and a rectangle
    // of `pixels` would overrun the image.
    tinted.setDevicePixelRatio(devicePixelRatio);
    return tinted;
}

bool paint(QPainter &painter, const QRectF &frame, QStringView symbol, const QColor &color)
{
    const double side = std::min(frame.width(), frame.height());
    // The painter must be active, since its device supplies the ratio. A side under 0.5 rounds to
    // 0 and so gives a null pixmap.
    const QPixmap tinted = pixmap(symbol, int(std::lround(side)), color, painter.device()->devicePixelRatioF());
    if (tinted.isNull())
        return false;
    QRectF target(QPointF(), QSizeF(side, side));
    target.moveCenter(frame.center());
    // The source rectangle is in real pixels, and the target keeps the unrounded side: 12.6 is
    // rendered as 13 and drawn into 12.6.
    painter.drawPixmap(target, tinted, QRectF(tinted.rect()));
    return true;
}

} // namespace glimpsehold::Symbols
