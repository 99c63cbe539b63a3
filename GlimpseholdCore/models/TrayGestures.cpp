/*
 * Measures pointer travel and counts presses, reporting a double-click on press and a single click
 * on release.
 */
#include "models/TrayGestures.h"

#include <cmath>

namespace glimpsehold::TrayGestures {

bool movedBeyond(const QPointF &start, const QPointF &now, qreal threshold)
{
    const QPointF moved = now - start;
    return std::hypot(moved.x(), moved.y()) > threshold;
}

int ClickCounter::press(qint64 milliseconds, const QPointF &position, int interval, qreal slop)
{
    // Compared with the press just before, not the row's first. A timestamp that goes backwards
    // starts a new row.
    const bool continues = m_lastPress && milliseconds - *m_lastPress <= interval && milliseconds >= *m_lastPress
        && !movedBeyond(m_lastPosition, position, slop);
    m_count = continues ? m_count + 1 : 1;
    m_lastPress = milliseconds;
    m_lastPosition = position;
    return m_count;
}

TileClick onPress(int clickCount)
{
    // Exactly 2, so a third quick press does not open the tile again.
    return clickCount == 2 ? TileClick::doubleClick : TileClick::none;
}

TileClick onRelease(int clickCount, bool dragged)
{
    return !dragged && clickCount <= 1 ? TileClick::click : TileClick::none;
}

std::optional<QList<QUuid>> menuTargets(const TraySelection &selection, const QUuid &tile)
{
    if (selection.selected.contains(tile))
        return std::nullopt;
    return QList{tile};
}

} // namespace glimpsehold::TrayGestures
