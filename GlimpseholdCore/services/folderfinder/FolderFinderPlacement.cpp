#include "services/folderfinder/FolderFinderPlacement.h"

#include <algorithm>
#include <cmath>

namespace glimpsehold::FolderFinderPlacement {

QPoint origin(const std::optional<QRect> &anchorFrame, const QRect &visibleFrame)
{
    const QRectF visible(visibleFrame);
    double cardTop = 0;
    double centre = 0;
    if (anchorFrame) {
        const QRectF window(*anchorFrame);
        cardTop = window.top() + belowWindowTop;
        centre = window.center().x();
    } else {
        cardTop = visible.top() + belowScreenTop * visible.height();
        centre = visible.center().x();
    }
    // The left and bottom limits first: on a screen too small for the panel
    // its top and right edges stay inside.
    const double x = std::min(std::max(centre - panelSize.width() / 2.0, visible.left()),
                              visible.right() - panelSize.width());
    const double y = std::max(std::min(cardTop - cardInset, visible.bottom() - panelSize.height()), visible.top());
    return {int(std::lround(x)), int(std::lround(y))};
}

} // namespace glimpsehold::FolderFinderPlacement
