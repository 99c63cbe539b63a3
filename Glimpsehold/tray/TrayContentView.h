#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QUuid>
#include <QWidget>

#include "models/RecordSelection.h"

#include <utility>

class QLabel;
class QScrollArea;

namespace glimpsehold {

class TrayController;
class TrayEmptyState;
class TrayTile;

/// The tray's Inbox: a scrolling grid of capture tiles, newest first, with a
/// hint under it, or a short welcome while the Inbox is empty. It follows the
/// library; tiles are made only for the rows in and near the view, once the
/// view is shown (an Inbox of thousands costs a few dozen widgets). The
/// tray's root view places it between its header and footer.
class TrayContentView final : public QWidget {
    Q_OBJECT
public:
    enum class State { empty, grid };

    // The grid's measures; the tray's size rule counts with the same
    // (TrayStyle::columnCount, which also says how narrow a tile may be).
    static constexpr qreal spacing = 8;
    static constexpr qreal sidePadding = 12;
    static constexpr qreal bottomPadding = 12;

    explicit TrayContentView(TrayController &tray, QWidget *parent = nullptr);
    ~TrayContentView() override;

    /// Columns in a grid `width` wide: max(1, ⌊(width − 16) / 140⌋).
    [[nodiscard]] static int columns(qreal width);
    /// Where tile `index` stands in a grid `width` wide.
    [[nodiscard]] static QRectF tileFrame(int index, qreal width);
    /// The height of `count` tiles in a grid `width` wide, its bottom padding included.
    [[nodiscard]] static qreal gridHeight(int count, qreal width);
    /// The tiles [first, end) of `count` that stand within a view's height
    /// of the part of the grid from `top`, `height` tall.
    [[nodiscard]] static std::pair<int, int> tilesNear(qreal top, qreal height, qreal width, int count);

    [[nodiscard]] State state() const;
    /// The tiles made so far, in Inbox order.
    [[nodiscard]] QList<TrayTile *> tiles() const;

    void setReduceMotion(bool on);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    [[nodiscard]] static QString hintText();
    /// Brings the tiles in line with the Inbox.
    void refresh();
    void layoutGrid();
    /// Makes the tiles near the view (once shown) and lets the others go.
    void placeTiles();

    TrayController &m_tray;
    QScrollArea *m_scroll;
    QWidget *m_grid;
    QLabel *m_hint = nullptr;
    TrayEmptyState *m_empty;
    RecordSelection m_inbox;
    QHash<QUuid, QPointer<TrayTile>> m_tiles;
    bool m_reduceMotion = false;
};

} // namespace glimpsehold
