/*
 * Draws the shell's two icons as sets of pixmaps, one for each side length, so that QIcon can pick
 * a close size instead of scaling one picture. The tray icon is painted here, tile first and
 * symbol over it, while the application icon is left to the brand mark's painter.
 */
#include "shell/ShellIcon.h"

#include "looks/GlimpseholdBrandIcon.h"
#include "looks/Symbols.h"

#include <QLinearGradient>
#include <QPainter>

#include <cmath>

namespace glimpsehold::ShellIcon {

namespace {

// The brand mark's tile: dark enough to stand out on a light panel, under a
// white symbol that stands out on a dark one.
const QColor tileTop(0x3f, 0xa7, 0xa0);
const QColor tileBottom(0x1e, 0x5e, 0x7a);

QPixmap traySymbol(int side)
{
    QPixmap icon(side, side);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient tile(0, 0, 0, side);
    tile.setColorAt(0, tileTop);
    tile.setColorAt(1, tileBottom);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tile);
    const qreal radius = side * 0.22;
    painter.drawRoundedRect(QRectF(0, 0, side, side), radius, radius);
    // At least one whole pixel: side 16 gives round(1.6) = 2 and leaves 12 for the symbol, side 64
    // gives 6 and leaves 52.
    const qreal inset = std::max(1.0, std::round(side * 0.1));
    Symbols::paint(painter, QRectF(inset, inset, side - 2 * inset, side - 2 * inset), u"camera.viewfinder", Qt::white);
    return icon;
}

} // namespace

QIcon menuBarIcon()
{
    QIcon icon;
    for (const int side : {16, 22, 24, 32, 48, 64})
        icon.addPixmap(traySymbol(side));
    return icon;
}

QIcon applicationIcon()
{
    QIcon icon;
    for (const int side : {16, 22, 24, 32, 48, 64, 128, 256}) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        // One size that can't be painted gives a null icon, not one with sizes left out.
        if (!GlimpseholdBrandIcon::paint(painter, pixmap.rect()))
            return {};
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace glimpsehold::ShellIcon
