#pragma once

#include "models/TraySelection.h"

#include <QList>
#include <QPointF>
#include <QUuid>

#include <optional>

namespace glimpsehold {

/// The pointer rules of the tray's tiles and of the floating island: when a
/// press becomes a drag, how presses in a row count, and what a tile's menu
/// acts on. Pure, so each rule is checked without a window.
namespace TrayGestures {

/// A tile's press becomes a drag once the pointer went further than this.
inline constexpr qreal tileDragThreshold = 4;
/// The island moves once the pointer went further than this; less is a click.
inline constexpr qreal islandDragThreshold = 3;

/// Whether the pointer went strictly further than `threshold` from `start`.
[[nodiscard]] bool movedBeyond(const QPointF &start, const QPointF &now, qreal threshold);

/// Counts presses in a row. Qt reports a second press as a double-click and
/// counts no third, so the tiles count themselves: a press soon enough after
/// the last one, and near it, adds one; any other starts again at 1.
class ClickCounter {
public:
    /// The count of the press at `milliseconds` and `position`, with the
    /// desktop's double-click `interval` and `slop` (how far the pointer may
    /// wander between presses).
    int press(qint64 milliseconds, const QPointF &position, int interval, qreal slop);

private:
    std::optional<qint64> m_lastPress;
    QPointF m_lastPosition;
    int m_count = 0;
};

/// What one press and release of a tile report.
enum class TileClick { none, click, doubleClick };
/// On the press: the second of a row opens the tile (a double-click).
[[nodiscard]] TileClick onPress(int clickCount);
/// On the release: a click unless the press dragged or was not the first of its row.
[[nodiscard]] TileClick onRelease(int clickCount, bool dragged);

/// What "Name & Save…" and "Move to Trash…" on a tile act on: the whole
/// selection (none) when the tile is selected, else the tile alone.
[[nodiscard]] std::optional<QList<QUuid>> menuTargets(const TraySelection &selection, const QUuid &tile);

} // namespace TrayGestures

} // namespace glimpsehold
