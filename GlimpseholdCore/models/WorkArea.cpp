/*
 * Works out the rectangle of a display that panels leave free. ScreenStrut::partial and full bring
 * two property layouts into one struct, with depths clamped on the way in. visibleFrame then cuts
 * the display by each strut that reaches it, and afterwards by what the work area keeps beyond the
 * struts. Edges exclude their right and bottom, while strut stretches include their last pixel;
 * meets compares the two kinds.
 */
#include "models/WorkArea.h"

#include <algorithm>
#include <limits>

namespace glimpsehold {

namespace {

// A foreign window's values, held to what a root window can have, so no sum overflows.
int held(std::uint32_t value)
{
    // The cap is 32767 * 2 = 65534, applied while the value is still unsigned, so 4294967295
    // becomes 65534 and not a negative int.
    return int(std::min<std::uint32_t>(value, std::numeric_limits<std::int16_t>::max() * 2u));
}

// Whether the stretch [first, last] meets [begin, end).
bool meets(int first, int last, int begin, int end)
{
    // A reversed stretch meets nothing. Against a display from 0 to 1920, a stretch starting at
    // 1920 misses and one ending at 0 still touches.
    return first <= last && first < end && last >= begin;
}

// Edges with the right and bottom ones exclusive.
struct Edges {
    int left;
    int top;
    int right;
    int bottom;

    [[nodiscard]] bool isEmpty() const { return right <= left || bottom <= top; }
    [[nodiscard]] QRect rect() const { return {left, top, right - left, bottom - top}; }
};

Edges edgesOf(const QRect &rect)
{
    // Adds the width because QRect::right() is x + width - 1, one short of the exclusive edge.
    return {rect.x(), rect.y(), rect.x() + rect.width(), rect.y() + rect.height()};
}

} // namespace

std::optional<ScreenStrut> ScreenStrut::partial(const QList<std::uint32_t> &values)
{
    if (values.size() < 12)
        return std::nullopt;
    // Filled by position, so the property's value order and the struct's field order must stay in
    // step.
    return ScreenStrut{held(values[0]), held(values[1]), held(values[2]),  held(values[3]),
                       held(values[4]), held(values[5]), held(values[6]),  held(values[7]),
                       held(values[8]), held(values[9]), held(values[10]), held(values[11])};
}

std::optional<ScreenStrut> ScreenStrut::full(const QList<std::uint32_t> &values, const QSize &root)
{
    if (values.size() < 4)
        return std::nullopt;
    // Stretches include their last pixel: a root 1920 wide gives 1919.
    const int lastX = root.width() - 1;
    const int lastY = root.height() - 1;
    return ScreenStrut{held(values[0]), held(values[1]), held(values[2]), held(values[3]), 0, lastY, 0, lastY,
                       0,               lastX,           0,               lastX};
}

namespace WorkArea {

QRect visibleFrame(const QRect &display, const QList<ScreenStrut> &struts, const QSize &root,
                   const std::optional<QRect> &workArea)
{
    // frame stays fixed for the overlap tests while free shrinks, so the order of the struts does
    // not change the result.
    const Edges frame = edgesOf(display);
    Edges free = frame;
    // What the struts keep from each edge of the root, as a window manager
    // that knows only them would work it out.
    Edges explained{0, 0, root.width(), root.height()};
    for (const ScreenStrut &strut : struts) {
        // Depth counts from the root's top, not the display's. A strut of 30 raises explained.top
        // to 30 but leaves a display that starts at y 1080 whole.
        if (strut.top > 0) {
            explained.top = std::max(explained.top, strut.top);
            if (strut.top > frame.top && meets(strut.topStartX, strut.topEndX, frame.left, frame.right))
                free.top = std::max(free.top, strut.top);
        }
        // Turns a depth into a coordinate: a root height of 1080 and a strut of 40 give an edge at
        // 1040.
        if (const int edge = root.height() - strut.bottom; strut.bottom > 0) {
            explained.bottom = std::min(explained.bottom, edge);
            if (edge < frame.bottom && meets(strut.bottomStartX, strut.bottomEndX, frame.left, frame.right))
                free.bottom = std::min(free.bottom, edge);
        }
        if (strut.left > 0) {
            explained.left = std::max(explained.left, strut.left);
            if (strut.left > frame.left && meets(strut.leftStartY, strut.leftEndY, frame.top, frame.bottom))
                free.left = std::max(free.left, strut.left);
        }
        if (const int edge = root.width() - strut.right; strut.right > 0) {
            explained.right = std::min(explained.right, edge);
            if (edge < frame.right && meets(strut.rightStartY, strut.rightEndY, frame.top, frame.bottom))
                free.right = std::min(free.right, edge);
        }
    }
    if (free.isEmpty())
        return display;
    if (!workArea || workArea->isEmpty())
        return free.rect();

    // Only an excess over the struts cuts further. With explained.top at 30, a kept.top of 30
    // changes nothing; with it at 0, a kept.top of 32 moves a display's top from 0 to 32.
    const Edges kept = edgesOf(*workArea);
    Edges narrowed = free;
    if (kept.top > explained.top)
        narrowed.top = std::max(narrowed.top, kept.top);
    if (kept.bottom < explained.bottom)
        narrowed.bottom = std::min(narrowed.bottom, kept.bottom);
    if (kept.left > explained.left)
        narrowed.left = std::max(narrowed.left, kept.left);
    if (kept.right < explained.right)
        narrowed.right = std::min(narrowed.right, kept.right);
    // If the work area leaves nothing of this display, the result from the struts alone stands.
    return narrowed.isEmpty() ? free.rect() : narrowed.rect();
}

} // namespace WorkArea
} // namespace glimpsehold
