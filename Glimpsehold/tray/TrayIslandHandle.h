#pragma once

#include <QPoint>
#include <QPointF>
#include <QWidget>

#include <functional>
#include <optional>

namespace glimpsehold {

/// Moves the floating island's window with the pointer, and tells a click
/// (the pointer went no further than 3 points) from a move. Every press is
/// reported as the start and the end of an interaction; the window follows
/// the pointer exactly, even past a screen's edge.
class TrayIslandHandle final : public QWidget {
    Q_OBJECT
public:
    explicit TrayIslandHandle(QWidget *parent = nullptr);

    /// A move began (true: the press went past the drag threshold) or ended
    /// (false: released). A click is no move: the window stays where it is.
    std::function<void(bool)> onInteraction;
    /// A press and release without a move.
    std::function<void()> onClick;
    /// The window was moved to follow the pointer.
    std::function<void()> onMoved;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void follow(const QPointF &pointer);

    /// Where the press began on the desktop, and where the window stood then.
    std::optional<std::pair<QPointF, QPoint>> m_press;
    bool m_didDrag = false;
};

} // namespace glimpsehold
