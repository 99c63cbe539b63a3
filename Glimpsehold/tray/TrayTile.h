#pragma once

#include "models/ScreenshotRecord.h"
#include "models/TrayGestures.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QDrag;
class QFontMetricsF;
class QMenu;

namespace glimpsehold {

class TrayController;

/// One capture in the tray: its thumbnail (with a check badge while
/// selected), its name, and its kind and time. It paints itself in the dark
/// tray colours and reports every click, double-click, drag and menu choice
/// to the tray's controller, changing nothing but its own hover look.
class TrayTile final : public QWidget {
    Q_OBJECT
public:
    static constexpr int tileHeight = 132;
    static constexpr int thumbnailPixels = 500;

    /// Runs a drag or a menu in its own event loop; tests replace them.
    using DragRunner = std::function<void(QDrag &, Qt::DropActions supported)>;
    using MenuRunner = std::function<void(QMenu &, const QPoint &globalPosition)>;

    TrayTile(TrayController &tray, const ScreenshotRecord &record, QWidget *parent = nullptr);

    [[nodiscard]] QUuid id() const { return m_record.id; }
    /// The record changed (a rename): repaints with it.
    void setRecord(const ScreenshotRecord &record);
    [[nodiscard]] bool isHovered() const { return m_isHovered; }
    [[nodiscard]] bool isSelected() const;
    [[nodiscard]] QString displayName() const { return m_displayName; }
    /// The kind and the time: "Area · 9:41 AM".
    [[nodiscard]] QString detailText() const;
    /// The detail line as the tile shows it at its present width: a narrow
    /// tile cuts the kind, never the time.
    [[nodiscard]] QString shownDetail() const;
    /// Whether its thumbnail was asked for (only once it is painted, so only on screen).
    [[nodiscard]] bool hasRequestedThumbnail() const { return m_thumbnailRequested; }

    void setReduceMotion(bool on) { m_reduceMotion = on; }
    void setDragRunner(DragRunner runner) { m_runDrag = std::move(runner); }
    void setMenuRunner(MenuRunner runner) { m_runMenu = std::move(runner); }

    [[nodiscard]] QSize sizeHint() const override { return {132, tileHeight}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    /// `detail` ("kind · time") fitted to `width` with `metrics`.
    [[nodiscard]] static QString fittedDetail(const QString &detail, const QFontMetricsF &metrics, qreal width);
    [[nodiscard]] bool hoverEnabled() const;
    void setHovered(bool hovered);
    /// Recomputes hover from where the pointer is now, for when no enter or
    /// leave event comes (the panel moved under a still pointer, the tray
    /// opened or closed). Queued: runs on the next turn of the event loop.
    void refreshHoverSoon();
    void refreshHover();
    void press(QMouseEvent *event);
    void startDrag();
    void requestThumbnail();
    void updateTexts();
    void paintCheckBadge(QPainter &painter, const QRectF &thumbnail) const;
    /// Where the name and the detail line stand.
    [[nodiscard]] QRectF textRect() const;
    [[nodiscard]] static QFont detailFont();

    TrayController &m_tray;
    ScreenshotRecord m_record;
    QString m_displayName;
    QString m_imagePath;
    bool m_isHovered = false;
    bool m_reduceMotion = false;
    QImage m_thumbnail;
    bool m_thumbnailFailed = false;
    bool m_thumbnailRequested = false;
    TrayGestures::ClickCounter m_clicks;
    int m_clickCount = 0;
    /// Where the left button went down, while it is down.
    std::optional<QPointF> m_pressPosition;
    bool m_didDrag = false;
    DragRunner m_runDrag;
    MenuRunner m_runMenu;
};

} // namespace glimpsehold
