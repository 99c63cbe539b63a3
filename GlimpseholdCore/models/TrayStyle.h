#pragma once

#include <QEasingCurve>
#include <QSizeF>

#include <chrono>

namespace glimpsehold {

/// A spring as the tray's motion is described: how quickly it answers and how
/// strongly it is damped. Qt has no springs, so it plays as a timed curve.
struct Spring {
    double response;        // seconds
    double dampingFraction; // 1 settles without overshoot

    /// The springs here are damped close to critically, so they settle in
    /// about one response without a visible overshoot.
    [[nodiscard]] std::chrono::milliseconds duration() const;
    [[nodiscard]] QEasingCurve easing() const;
};

namespace TrayStyle {

inline constexpr Spring editorMotion{0.34, 0.86};
inline constexpr Spring itemMotion{0.28, 0.88};

/// The tray's content size for `itemCount` Inbox captures: the wanted width
/// held to 380…720, at most two rows of tiles, with the notch (0 without one)
/// above and `extraFooterHeight` for the trash confirmation and messages.
[[nodiscard]] QSizeF fittedSize(int itemCount, qreal width, qreal notchHeight, qreal extraFooterHeight);

} // namespace TrayStyle

} // namespace glimpsehold
