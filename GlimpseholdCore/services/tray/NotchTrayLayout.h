#pragma once

#include <QRectF>
#include <QSizeF>

#include <optional>

namespace glimpsehold {

/// The top-centre geometry of one display, in global logical coordinates
/// (y down): the notch (the camera housing, or the one we draw), the open tray
/// hung below it and the closed tray, which is the notch itself.
struct NotchTrayLayout {
    QRectF notch;
    QRectF expandedFrame;
    QRectF collapsedFrame;

    friend bool operator==(const NotchTrayLayout &, const NotchTrayLayout &) = default;

    /// Around a camera notch: the gap between the two menu-bar strips beside
    /// it, `topInset` tall. None without a usable notch.
    [[nodiscard]] static std::optional<NotchTrayLayout> hardware(const QRectF &screen, qreal topInset,
                                                                 const std::optional<QRectF> &leftArea,
                                                                 const std::optional<QRectF> &rightArea,
                                                                 const QSizeF &expandedSize);
    /// Around a drawn notch 140 wide (or the screen's width) and as tall as
    /// the top panel, held to 22…32.
    [[nodiscard]] static std::optional<NotchTrayLayout> artificial(const QRectF &screen, qreal menuBarHeight,
                                                                   const QSizeF &expandedSize);

    /// The screen as the drawn notch sees it on Linux: `screen` below the
    /// panels and docks that keep its top (the top of `visibleFrame`), so the
    /// tray and the notices hang under a top panel, never over its middle.
    /// The whole screen when nothing keeps its top.
    [[nodiscard]] static QRectF belowTopPanels(const QRectF &screen, const QRectF &visibleFrame);

    static constexpr qreal drawnNotchWidth = 140;
    static constexpr qreal minimumMenuBarHeight = 22;
    static constexpr qreal maximumMenuBarHeight = 32;
};

} // namespace glimpsehold
