#include "models/TrayStyle.h"

#include <algorithm>
#include <cmath>

namespace glimpsehold {

namespace TrayStyle {

namespace {
constexpr qreal sidePadding = 24;
constexpr qreal notchSidePadding = 24;
constexpr qreal tileSpacing = 8;
constexpr qreal columnWidth = 140; // a tile of at least 132 and its spacing
constexpr qreal tileHeight = 132;
constexpr qreal emptyBody = 260;
constexpr qreal chrome = 156; // header and footer around the tiles
constexpr qreal notchSaving = 54;
} // namespace

QSizeF fittedSize(int itemCount, qreal width, qreal notchHeight, qreal extraFooterHeight)
{
    const bool notched = notchHeight > 0;
    const qreal w = std::min(std::max(width, minimumWidth), maximumWidth);
    const int columns =
        std::max(1, int(std::floor((w - sidePadding - (notched ? notchSidePadding : 0) + tileSpacing) / columnWidth)));
    const int items = std::max(itemCount, 0);
    const int rows = (items + columns - 1) / columns;
    const int visibleRows = rows <= 1 ? 1 : 2;
    const qreal body = items == 0 ? emptyBody - (notched ? notchSaving : 0)
                                  : tileHeight * visibleRows + tileSpacing * (visibleRows - 1) + chrome -
                                        (notched ? notchSaving : 0);
    const qreal height = std::min(extraFooterHeight + body + (notched ? notchGap : 0), maximumBodyHeight) + notchHeight;
    return {w, height};
}

} // namespace TrayStyle

} // namespace glimpsehold
