/*
 * Turns Qt screens into the display values the tray works with. connected() walks the screens,
 * of() reads identity, name and frames from each, and measured() puts the value together and
 * derives the notch. topArea() works later from the two stored frames alone, without asking the
 * screen again.
 */
#include "services/tray/TrayDisplayInfo.h"

#include "platform/x11/DisplayIdentity.h"
#include "platform/x11/X11WorkArea.h"
#include "services/tray/NotchTrayLayout.h"

#include <QScreen>

namespace glimpsehold {

TrayDisplayInfo TrayDisplayInfo::measured(std::uint32_t id, QString stableID, QString name, const QRectF &frame,
                                          const QRectF &visibleFrame, qreal topInset,
                                          const std::optional<QRectF> &leftArea,
                                          const std::optional<QRectF> &rightArea)
{
    // The size only completes the layout's arguments: the notch does not depend on it.
    const auto layout = NotchTrayLayout::hardware(frame, topInset, leftArea, rightArea, QSizeF(480, 280));
    // Only the notch is taken from the layout, so the 480 by 280 size never reaches the result.
    return {id,           std::move(stableID), std::move(name), frame,
            visibleFrame, layout ? std::optional(layout->notch) : std::nullopt};
}

TrayDisplayInfo TrayDisplayInfo::of(const QScreen &screen)
{
    // The monitor's own name reads better in a menu than the connector's.
    const QString name = screen.model().isEmpty() ? screen.name() : screen.model();
    return measured(DisplayIdentity::displayID(screen), DisplayIdentity::stableID(screen), name, screen.geometry(),
                    X11WorkArea::visibleFrame(screen), 0, std::nullopt, std::nullopt);
}

QRectF TrayDisplayInfo::topArea() const
{
    return NotchTrayLayout::belowTopPanels(frame, visibleFrame);
}

QList<TrayDisplayInfo> TrayDisplayInfo::connected()
{
    // Stays empty while no real screen is connected, so callers cannot count on a first entry.
    QList<TrayDisplayInfo> displays;
    for (const QScreen *screen : DisplayIdentity::connectedScreens())
        displays.append(of(*screen));
    return displays;
}

} // namespace glimpsehold
