#pragma once

#include "models/NotchNotice.h"
#include "models/TrayMode.h"

#include <QFont>
#include <QRectF>
#include <QSizeF>

#include <optional>

namespace glimpsehold {

/// What the notice placement needs to know of one screen, in global logical
/// coordinates (y down).
struct NotchNoticeScreen {
    QRectF frame;
    QRectF visibleFrame;
    /// The camera notch, when the display has one (never on Linux).
    std::optional<QRectF> hardwareNotch;
    /// False for a screen that cannot be named as a display.
    bool isDescribed = true;
};

/// Where a notice's panel stands and what it hangs from.
struct NotchNoticeFrame {
    QRectF frame;
    /// The notch the notice hangs from; empty when it stands free.
    QSizeF notchSize{0, 0};
    /// The panel covers the very top of the screen, where the notch is.
    bool notchAttached = false;

    friend bool operator==(const NotchNoticeFrame &, const NotchNoticeFrame &) = default;
};

namespace NotchNoticePlacement {

inline constexpr qreal cardWidth = 380;
inline constexpr qreal captureWingWidth = 50;
inline constexpr qreal freeCaptureHeight = 38;
inline constexpr qreal readyBodyHeight = 52;
inline constexpr qreal readyPadding = 92;
inline constexpr qreal readyMinimumWidth = 280;
inline constexpr qreal readyNotchMargin = 64;
inline constexpr qreal tallCardBody = 148;
inline constexpr qreal shortCardBody = 104;
inline constexpr qreal freeCardInset = 8;
inline constexpr qreal fallbackMenuBarHeight = 24;

/// The greeting's title font, and its width rounded up to a whole point;
/// the view and the placement must agree on both.
[[nodiscard]] QFont readyTitleFont();
[[nodiscard]] qreal readyTitleWidth(const QString &title);

/// The top panel's height on `screen`, held to the drawn notch's limits.
[[nodiscard]] qreal menuBarHeight(const NotchNoticeScreen &screen);
/// The notch a notice hangs from: none in floating mode; else the camera
/// notch when there is one, else the drawn one.
[[nodiscard]] std::optional<QRectF> notchRect(const NotchNoticeScreen &screen, TrayMode mode);
/// The panel's size for `notice`, limited to the screen's width.
[[nodiscard]] QSizeF size(const NotchNotice &notice, const std::optional<QRectF> &notch,
                          const std::optional<QRectF> &anchor, const QRectF &screenFrame, qreal titleWidth);
/// The whole placement: hung from the notch at the top of the screen, or a
/// free card at the tray's anchor or below the top panel, kept on the screen.
[[nodiscard]] NotchNoticeFrame place(const NotchNotice &notice, const NotchNoticeScreen &screen, TrayMode mode,
                                     const std::optional<QRectF> &anchor, qreal titleWidth);

} // namespace NotchNoticePlacement

} // namespace glimpsehold
