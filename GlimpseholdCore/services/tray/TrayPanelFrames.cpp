/*
 * Works out where the tray panel stands and how large it is. TrayContent turns item count, form
 * height and extra rows into a size. notchLayout() places that size for attached modes; otherwise
 * it hangs from floatingAnchor and TrayPlacement keeps it on a display. expandedFrame supplies the
 * next width, and the anchor carries the position between open frame and island. Both persist
 * between calls, so remember() has to record a user's move before the next frame is requested.
 */
#include "services/tray/TrayPanelFrames.h"

#include "models/TrayStyle.h"
#include "services/library/LibraryModel.h"
#include "services/tray/TrayPlacement.h"
#include "services/tray/TrayController.h"

#include <algorithm>

namespace glimpsehold {

namespace {

constexpr qreal formHeaderHeight = 54;
constexpr qreal pendingTrashRowHeight = 32;
constexpr qreal messageRowHeight = 36;
// A hardware notch leaves room for the header beside it.
constexpr qreal notchSideRoom = 180;

} // namespace

TrayContent TrayContent::of(const TrayController &tray)
{
    TrayContent content;
    content.itemCount = int(tray.library().inboxCount());
    if (const auto &session = tray.saveSession())
        content.saveFormHeight = session->contentHeight();
    content.hasPendingTrash = !tray.pendingTrashIDs().isEmpty();
    // One row serves both, so a message together with a last removal adds its height once.
    content.hasMessageRow = tray.message().has_value() || tray.library().lastRemoval().has_value();
    return content;
}

QSizeF TrayContent::fittedSize(qreal width, qreal notchHeight) const
{
    // An open form replaces the tiles in the sum: item count and footer rows are ignored. A form
    // 200 tall needs 254 without a notch, since the 54 header is then added.
    if (saveFormHeight) {
        return {std::clamp(width, TrayStyle::minimumWidth, TrayStyle::maximumWidth),
                *saveFormHeight + (notchHeight > 0 ? notchHeight + TrayStyle::notchGap : formHeaderHeight)};
    }
    return TrayStyle::fittedSize(itemCount, width, notchHeight, extraFooterHeight());
}

QSizeF TrayContent::fittedBelowDrawnNotch(qreal width) const
{
    if (saveFormHeight)
        return fittedSize(width, 0);
    return TrayStyle::fittedBelowDrawnNotch(itemCount, width, extraFooterHeight());
}

qreal TrayContent::extraFooterHeight() const
{
    return (hasPendingTrash ? pendingTrashRowHeight : 0) + (hasMessageRow ? messageRowHeight : 0);
}

qreal TrayPanelFrames::menuBarHeight(const TrayDisplayInfo &display)
{
    // With y growing downwards this is the strip reserved at the top: 28 stays 28, 40 becomes 32,
    // and 0 is raised to 22.
    return std::clamp(display.visibleFrame.top() - display.frame.top(), NotchTrayLayout::minimumMenuBarHeight,
                      NotchTrayLayout::maximumMenuBarHeight);
}

std::optional<NotchTrayLayout> TrayPanelFrames::notchLayout(TrayMode mode, const TrayContent &content,
                                                            const TrayScreens &screens) const
{
    if (mode == TrayMode::floating || !screens.target)
        return std::nullopt;
    const TrayDisplayInfo &screen = *screens.target;
    const qreal width = expandedFrame ? expandedFrame->width() : defaultExpandedSize.width();
    if (mode == TrayMode::topCenter) {
        // The drawn notch hangs from the top of what the desktop's panels
        // leave free, so there is no menu bar above it to measure.
        TrayDisplayInfo belowPanels = screen;
        belowPanels.frame = screen.topArea();
        const qreal menuBar = menuBarHeight(belowPanels);
        const QSizeF size = content.fittedBelowDrawnNotch(width);
        return NotchTrayLayout::artificial(
            belowPanels.frame, menuBar, QSizeF(size.width(), std::min(size.height() + TrayStyle::notchGap, TrayStyle::maximumBodyHeight) + menuBar));
    }
    if (!screen.notch)
        return std::nullopt;
    // The two strips beside the camera housing, as the display reports them.
    const QRectF &notch = *screen.notch;
    const QRectF left(screen.frame.left(), screen.frame.top(), notch.left() - screen.frame.left(), notch.height());
    const QRectF right(notch.right(), screen.frame.top(), screen.frame.right() - notch.right(), notch.height());
    // At a width of 480, a notch 320 wide widens the tray to 500, while one of 200 leaves it at
    // 480.
    const qreal wide = std::max(width, notch.width() + notchSideRoom);
    return NotchTrayLayout::hardware(screen.frame, notch.height(), left, right,
                                     content.fittedSize(wide, notch.height()));
}

QRectF TrayPanelFrames::expanded(TrayMode mode, const TrayContent &content, const TrayScreens &screens,
                                 const std::optional<QRectF> &storedFloatingFrame)
{
    if (const auto layout = notchLayout(mode, content, screens))
        return layout->expandedFrame;
    // The frame held in memory wins over the stored one. Only its width and, without an anchor,
    // its top centre are used; the height is refitted to the content.
    const std::optional<QRectF> base = expandedFrame ? expandedFrame : storedFloatingFrame;
    std::optional<QRectF> proposal;
    if (base) {
        // The anchor is kept as wanted, before placement moves the frame. A tall tray pushed up
        // from the bottom edge thus returns to its old top once its content shrinks.
        const QPointF anchor = floatingAnchor.value_or(topCenter(*base));
        floatingAnchor = anchor;
        proposal = hangingFrom(anchor, content.fittedSize(base->width(), 0));
    } else {
        const std::optional<QRectF> visible =
            screens.mainVisibleFrame ? screens.mainVisibleFrame
                                     : (screens.visibleFrames.isEmpty() ? std::nullopt
                                                                        : std::optional(screens.visibleFrames.first()));
        if (visible) {
            const QSizeF size = content.fittedSize(defaultExpandedSize.width(), 0);
            proposal = hangingFrom(QPointF(visible->center().x(), visible->top() + floatingTopMargin), size);
        }
    }
    const QRectF frame =
        TrayPlacement::frame(proposal, defaultExpandedSize, screens.visibleFrames, placementMargin);
    if (!floatingAnchor)
        floatingAnchor = topCenter(frame);
    return frame;
}

QRectF TrayPanelFrames::floatingCompactFrame(const TrayContent &content, const TrayScreens &screens,
                                             const std::optional<QRectF> &storedFloatingFrame)
{
    // Called first because it fills floatingAnchor when there is none.
    const QRectF open = expanded(TrayMode::floating, content, screens, storedFloatingFrame);
    const QPointF anchor = floatingAnchor.value_or(topCenter(open));
    const QRectF frame =
        TrayPlacement::frame(hangingFrom(anchor, islandSize), islandSize, screens.visibleFrames, placementMargin);
    // Unlike in expanded(), the placed position is written back, so the tray reopens from where
    // the island really is: an anchor at x 10 on a display starting at 0 becomes 22.
    floatingAnchor = topCenter(frame);
    return frame;
}

QRectF TrayPanelFrames::target(TrayMode mode, bool collapsed, const TrayContent &content, const TrayScreens &screens,
                               const std::optional<QRectF> &storedFloatingFrame)
{
    if (const auto layout = notchLayout(mode, content, screens))
        return collapsed ? layout->collapsedFrame : layout->expandedFrame;
    // Also reached by an attached mode without a layout, such as one needing a hardware notch on a
    // display that has none; it is then placed like a floating tray.
    const QRectF open = expanded(mode, content, screens, storedFloatingFrame);
    return collapsed ? floatingCompactFrame(content, screens, storedFloatingFrame) : open;
}

// The offset counts twice because both edges move: from 480, dragging the right edge by 10, or the
// left by -10, gives 500.
QRectF TrayPanelFrames::liveResized(const QRectF &start, qreal dx, bool rightEdge)
{
    // Both edges move, so the tray stays centred under its notch or anchor.
    const qreal width =
        std::clamp(start.width() + 2 * (rightEdge ? dx : -dx), TrayStyle::minimumWidth, TrayStyle::maximumWidth);
    return hangingFrom(topCenter(start), QSizeF(width, start.height()));
}

QPointF TrayPanelFrames::besideOrigin(const QRectF &panel, const QSizeF &window, const QRectF &available)
{
    constexpr qreal gap = 12;
    // The inner max keeps the upper limit from falling below low, which std::clamp does not allow.
    // A window of 800 in an area from 0 to 600 is therefore aligned at 0.
    const auto within = [&](qreal low, qreal wanted, qreal length, qreal high) {
        return std::clamp(wanted, low, std::max(low, high - length));
    };
    const qreal belowX = within(available.left(), panel.center().x() - window.width() / 2, window.width(),
                                available.right());
    const qreal besideY = within(available.top(), panel.top(), window.height(), available.bottom());
    if (panel.bottom() + gap + window.height() <= available.bottom())
        return {belowX, panel.bottom() + gap};
    if (panel.right() + gap + window.width() <= available.right())
        return {panel.right() + gap, besideY};
    if (panel.left() - gap - window.width() >= available.left())
        return {panel.left() - gap - window.width(), besideY};
    // Here the window may overlap the panel: with the panel ending at 800, a window height of 400
    // and the area ending at 1000, the wanted 812 becomes 600.
    return {belowX, within(available.top(), panel.bottom() + gap, window.height(), available.bottom())};
}

void TrayPanelFrames::remember(const QRectF &frame, bool collapsed, TrayMode mode, const TrayContent &content,
                                const TrayScreens &screens, const std::optional<QRectF> &storedFloatingFrame)
{
    if (mode == TrayMode::floating)
        floatingAnchor = topCenter(frame);
    // An island's own frame must not become the open one, or its 44 would be the next width.
    // expanded() still reads the previous expandedFrame here, and hangs from the anchor set just
    // above.
    expandedFrame = collapsed
        ? hangingFrom(topCenter(frame), expanded(mode, content, screens, storedFloatingFrame).size())
        : frame;
}

} // namespace glimpsehold
