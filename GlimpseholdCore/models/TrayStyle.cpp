#include "models/TrayStyle.h"

#include <algorithm>
#include <cmath>

namespace glimpsehold {

namespace TrayStyle {

namespace {
constexpr qreal sidePadding = 24;
constexpr qreal tileSpacing = 8;
constexpr qreal columnWidth = 140; // a tile of at least 132 and its spacing
constexpr qreal tileHeight = 132;
constexpr qreal emptyBody = 260;
constexpr qreal chrome = 156; // header and footer around the tiles
constexpr qreal notchSaving = 54;

qreal heldWidth(qreal width)
{
    return std::min(std::max(width, minimumWidth), maximumWidth);
}

// `columns` tiles side by side; `notched`: the header stands beside the
// notch, which saves the body some height.
QSizeF fitted(int itemCount, qreal w, int columns, bool notched, qreal notchHeight, qreal extraFooterHeight)
{
    const int items = std::max(itemCount, 0);
    const int rows = (items + columns - 1) / columns;
    const int visibleRows = rows <= 1 ? 1 : 2;
    const qreal body = items == 0 ? emptyBody - (notched ? notchSaving : 0)
                                  : tileHeight * visibleRows + tileSpacing * (visibleRows - 1) + chrome -
                                        (notched ? notchSaving : 0);
    const qreal height = std::min(extraFooterHeight + body + (notched ? notchGap : 0), maximumBodyHeight) + notchHeight;
    return {w, height};
}

} // namespace

int columnCount(qreal contentWidth)
{
    return std::max(1, int(std::floor((contentWidth - sidePadding + tileSpacing) / columnWidth)));
}

QSizeF fittedSize(int itemCount, qreal width, qreal notchHeight, qreal extraFooterHeight)
{
    const bool notched = notchHeight > 0;
    const qreal w = heldWidth(width);
    return fitted(itemCount, w, columnCount(w - (notched ? notchSideInset : 0)), notched, notchHeight,
                  extraFooterHeight);
}

QSizeF fittedBelowDrawnNotch(int itemCount, qreal width, qreal extraFooterHeight)
{
    const qreal w = heldWidth(width);
    return fitted(itemCount, w, columnCount(w - notchSideInset), false, 0, extraFooterHeight);
}

} // namespace TrayStyle

} // namespace glimpsehold
