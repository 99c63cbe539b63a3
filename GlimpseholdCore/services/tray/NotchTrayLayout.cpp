/*
 * Works out the notch and open-tray rectangles of one display by stateless arithmetic. Both kinds
 * of notch share one path: artificial() builds two strips around a centred gap and hands them to
 * hardware(), which does the checks and sizing. belowTopPanels() separately trims a screen to what
 * lies under its top panels.
 */
#include "services/tray/NotchTrayLayout.h"

#include "services/tray/TrayPlacement.h"

#include <algorithm>

namespace glimpsehold {

namespace {
// The open tray reaches at least this far below the notch.
constexpr qreal minimumDrop = 180;
} // namespace

std::optional<NotchTrayLayout> NotchTrayLayout::hardware(const QRectF &screen, qreal topInset,
                                                         const std::optional<QRectF> &leftArea,
                                                         const std::optional<QRectF> &rightArea,
                                                         const QSizeF &expandedSize)
{
    // The negated comparison refuses a NaN inset as well.
    if (!(topInset > 0) || !leftArea || !rightArea)
        return std::nullopt;
    const QRectF frame = screen.normalized();
    const QRectF left = leftArea->normalized();
    const QRectF right = rightArea->normalized();
    if (!(right.left() > left.right()))
        return std::nullopt;
    const QRectF notch(left.right(), frame.top(), right.left() - left.right(), topInset);
    if (!TrayPlacement::containsRect(frame, notch))
        return std::nullopt;

    const qreal width = std::min(frame.width(), std::max(expandedSize.width(), notch.width()));
    const qreal height = std::min(frame.height(), std::max(expandedSize.height(), topInset + minimumDrop));
    // Centred under the notch, then pushed back inside the screen: a centre at 720 and a width of
    // 600 give x = 420.
    const qreal x = std::min(frame.right() - width, std::max(frame.left(), notch.center().x() - width / 2));
    return NotchTrayLayout{notch, QRectF(x, frame.top(), width, height), notch};
}

std::optional<NotchTrayLayout> NotchTrayLayout::artificial(const QRectF &screen, qreal menuBarHeight,
                                                           const QSizeF &expandedSize)
{
    const QRectF frame = screen.normalized();
    const qreal height = std::min(std::max(menuBarHeight, minimumMenuBarHeight), maximumMenuBarHeight);
    const qreal width = std::min(frame.width(), drawnNotchWidth);
    // A frame 1440 wide from 0 gets strips of 650 and a gap from 650 to 790; at 140 or narrower
    // the strips have no width.
    const qreal stripWidth = (frame.width() - width) / 2;
    const QRectF left(frame.left(), frame.top(), stripWidth, height);
    const QRectF right(frame.center().x() + width / 2, frame.top(), stripWidth, height);
    return hardware(frame, height, left, right, expandedSize);
}

QRectF NotchTrayLayout::belowTopPanels(const QRectF &screen, const QRectF &visibleFrame)
{
    const QRectF frame = screen.normalized();
    if (visibleFrame.isEmpty())
        return frame;
    // The normalized frame keeps top no greater than bottom, as std::clamp requires.
    const qreal top = std::clamp(visibleFrame.normalized().top(), frame.top(), frame.bottom());
    return {frame.left(), top, frame.width(), frame.bottom() - top};
}

} // namespace glimpsehold
