#pragma once

#include "platform/time/TaskSlot.h"

#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <optional>

namespace glimpsehold {

/// The thin strip between a side panel and its neighbour that resizes the
/// panel: dragging changes the width within 240…480, releasing the drag far
/// enough past the minimum collapses the panel, a double-click restores the
/// default width, and assistive technologies step the width by 20. It shows
/// nothing at rest; an accent line shows once the pointer has rested on it
/// and while it is dragged, and the pointer becomes the horizontal resize
/// cursor over it. The arithmetic is PanelResizeRules'.
class PanelResizeHandle final : public QWidget {
    Q_OBJECT
public:
    /// The panel's width as stored (possibly outside the bounds, or no
    /// number) and how to write it; it is written only by the user's hand.
    struct WidthBinding {
        std::function<double()> get;
        std::function<void(double)> set;
    };

    /// `panelOnTrailingEdge`: the panel lies after the strip, so moving
    /// towards the leading side widens it. `onCollapse` is asked to hide it.
    PanelResizeHandle(WidthBinding width, bool panelOnTrailingEdge, std::function<void()> onCollapse,
                      Clock &clock = Clock::shared(), QWidget *parent = nullptr);

    /// Whether the line shows now, and whether a drag is in progress.
    [[nodiscard]] bool isLineShown() const { return m_showLine || m_dragStart.has_value(); }
    [[nodiscard]] bool isDragging() const { return m_dragStart.has_value(); }

    /// One accessibility step wider or narrower.
    void step(bool increment);
    [[nodiscard]] double shownWidth() const;

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void updateLine();

    WidthBinding m_width;
    bool m_panelOnTrailingEdge;
    std::function<void()> m_onCollapse;
    TaskSlot m_hoverDelay;
    bool m_showLine = false;
    std::optional<double> m_pressX;    // global x of the press, while the button is down
    std::optional<double> m_dragStart; // the width when the drag began; set exactly while dragging
    qreal m_lineOpacity = 0;
    QVariantAnimation m_lineFade;
};

} // namespace glimpsehold
