/*
 * Works out how large a notice's panel is and where it stands, using only the values passed in.
 * place() asks notchRect() for a notch, hands it to size(), then centres the panel on the notch,
 * else on the tray's anchor, else on the visible frame. No state is kept between calls, so a
 * change of screen, mode or anchor needs a fresh call. The title width affects only the ready
 * notice.
 */
#include "notices/NotchNoticePlacement.h"

#include "looks/TextStyles.h"
#include "services/tray/NotchTrayLayout.h"
#include "services/tray/TrayPlacement.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace glimpsehold::NotchNoticePlacement {

namespace {
// The layouts' open trays play no part in the notices; any size will do.
const QSizeF expandedSize(480, 280);
} // namespace

QFont readyTitleFont()
{
    return TextStyles::font(17, QFont::DemiBold);
}

qreal readyTitleWidth(const QString &title)
{
    return std::ceil(QFontMetricsF(readyTitleFont()).horizontalAdvance(title));
}

qreal menuBarHeight(const NotchNoticeScreen &screen)
{
    if (!screen.isDescribed)
        return fallbackMenuBarHeight;
    // The gap between the two top edges is the height the top panel takes; a gap outside the drawn
    // notch's limits is moved to the nearer one.
    const qreal measured = screen.visibleFrame.top() - screen.frame.top();
    return std::clamp(measured, NotchTrayLayout::minimumMenuBarHeight, NotchTrayLayout::maximumMenuBarHeight);
}

std::optional<QRectF> notchRect(const NotchNoticeScreen &screen, TrayMode mode)
{
    if (mode == TrayMode::floating)
        return std::nullopt;
    if (screen.hardwareNotch)
        return screen.hardwareNotch;
    if (const auto drawn = NotchTrayLayout::artificial(screen.frame, menuBarHeight(screen), expandedSize))
        return drawn->notch;
    return std::nullopt;
}

QSizeF size(const NotchNotice &notice, const std::optional<QRectF> &notch, const std::optional<QRectF> &anchor,
            const QRectF &screenFrame, qreal titleWidth)
{
    // Without a notch this is 0, so the card formulas below serve both cases.
    const qreal notchHeight = notch ? notch->height() : 0;
    QSizeF result;
    switch (notice.kind) {
    case NotchNotice::Kind::capture:
        if (notch)
            result = {notch->width() + 2 * captureWingWidth, notch->height()};
        else if (anchor)
            result = anchor->size();
        else
            result = {cardWidth, freeCaptureHeight};
        break;
    case NotchNotice::Kind::welcome:
        result = {cardWidth, notchHeight + tallCardBody};
        break;
    case NotchNotice::Kind::ready: {
        // A title 150 wide gives 242, raised to 280. A notch 200 wide asks for 264, so 280 stands;
        // one 240 wide asks for 304 and widens the panel.
        qreal width = std::max(titleWidth + readyPadding, readyMinimumWidth);
        if (notch)
            width = std::max(width, notch->width() + readyNotchMargin);
        result = {width, notchHeight + readyBodyHeight};
        break;
    }
    case NotchNotice::Kind::permission:
    case NotchNotice::Kind::failure:
        // Under a notch 32 high this gives 180 with a permission request and 136 without.
        result = {cardWidth, notchHeight + (notice.needsPermission ? tallCardBody : shortCardBody)};
        break;
    }
    result.setWidth(std::min(result.width(), screenFrame.width()));
    return result;
}

NotchNoticeFrame place(const NotchNotice &notice, const NotchNoticeScreen &screen, TrayMode mode,
                       const std::optional<QRectF> &anchor, qreal titleWidth)
{
    const auto notch = notchRect(screen, mode);
    const QSizeF panelSize = size(notice, notch, anchor, screen.frame, titleWidth);
    const qreal centre = notch ? notch->center().x() : anchor ? anchor->center().x() : screen.visibleFrame.center().x();
    // A 380 wide panel centred at 100 would start at -90, so it moves to the frame's left edge.
    // The right edge is applied last; size() has already limited the width, so both edges hold.
    const qreal x = std::min(std::max(centre - panelSize.width() / 2, screen.frame.left()),
                             screen.frame.right() - panelSize.width());
    // A hung panel has to start at the screen's top edge, above the visible frame, so it returns
    // before the clamp to that frame.
    if (notch)
        return {QRectF(QPointF(x, screen.frame.top()), panelSize), notch->size(), true};
    const qreal top = anchor ? anchor->top() : screen.visibleFrame.top() + freeCardInset;
    return {TrayPlacement::clamp(QRectF(QPointF(x, top), panelSize), screen.visibleFrame), QSizeF(0, 0), false};
}

} // namespace glimpsehold::NotchNoticePlacement
