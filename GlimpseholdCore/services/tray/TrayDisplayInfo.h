#pragma once

#include <QList>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <optional>

class QScreen;

namespace glimpsehold {

/// One connected display as the tray sees it, in global logical coordinates
/// (y down). The tray stores a chosen display by `id` and `stableID` and
/// finds it again by `stableID` first.
struct TrayDisplayInfo {
    /// The display number (DisplayIdentity::displayID); never 0.
    std::uint32_t id = 0;
    /// The monitor's identity as UUID text (DisplayIdentity::stableID).
    QString stableID;
    /// What the menu's display picker shows: the monitor's model, else the connector.
    QString name;
    QRectF frame;
    /// The frame without the desktop's panels and docks (X11WorkArea).
    QRectF visibleFrame;
    /// The camera notch; none on a display without one (every display on Linux).
    std::optional<QRectF> notch;

    /// A display from its measurements. The notch is the gap between the two
    /// top strips beside the camera housing, `topInset` tall, at the top of
    /// the screen; none when the strips leave no usable notch.
    [[nodiscard]] static TrayDisplayInfo measured(std::uint32_t id, QString stableID, QString name, const QRectF &frame,
                                                  const QRectF &visibleFrame, qreal topInset,
                                                  const std::optional<QRectF> &leftArea,
                                                  const std::optional<QRectF> &rightArea);
    /// What counts as the screen for a tray at its top
    /// (NotchTrayLayout::belowTopPanels).
    [[nodiscard]] QRectF topArea() const;

    /// A connected screen. X11 reports no safe area, so no notch.
    [[nodiscard]] static TrayDisplayInfo of(const QScreen &screen);
    /// The connected screens in Qt's order; xcb's placeholder is no screen.
    [[nodiscard]] static QList<TrayDisplayInfo> connected();

    friend bool operator==(const TrayDisplayInfo &, const TrayDisplayInfo &) = default;
};

} // namespace glimpsehold
