#pragma once

#include <QList>
#include <QRect>
#include <QSize>

#include <cstdint>
#include <optional>

namespace glimpsehold {

/// What one panel or dock reserves along the edges of the root window
/// (_NET_WM_STRUT_PARTIAL), in native pixels: how deep from each edge, and
/// along which stretch of it (first and last pixel, both included).
struct ScreenStrut {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
    int leftStartY = 0;
    int leftEndY = 0;
    int rightStartY = 0;
    int rightEndY = 0;
    int topStartX = 0;
    int topEndX = 0;
    int bottomStartX = 0;
    int bottomEndX = 0;

    /// From the twelve values of _NET_WM_STRUT_PARTIAL; none when there are fewer.
    [[nodiscard]] static std::optional<ScreenStrut> partial(const QList<std::uint32_t> &values);
    /// From the four values of the older _NET_WM_STRUT, which reserve along
    /// whole edges of a root window of `root`; none when there are fewer.
    [[nodiscard]] static std::optional<ScreenStrut> full(const QList<std::uint32_t> &values, const QSize &root);

    friend bool operator==(const ScreenStrut &, const ScreenStrut &) = default;
};

/// The part of a display the desktop's panels and docks leave free: what the
/// tray calls a display's visible frame, and what "the top of the screen"
/// means for it (the top of that area).
namespace WorkArea {

/// `display` (root coordinates, native pixels) less every strut whose
/// reserved band lies on it: a top panel on one display leaves the display
/// beside it whole, which the window manager's one _NET_WORKAREA for the
/// whole root cannot tell. Where `workArea` (that _NET_WORKAREA) keeps more
/// from an edge of the root than the struts explain (a panel the desktop
/// draws itself, as GNOME's top bar), that edge is kept from every display
/// too. A rule that would leave nothing leaves the display whole.
[[nodiscard]] QRect visibleFrame(const QRect &display, const QList<ScreenStrut> &struts, const QSize &root,
                                 const std::optional<QRect> &workArea);

} // namespace WorkArea
} // namespace glimpsehold
