#pragma once

#include <QWidget>

#include <functional>
#include <optional>

namespace glimpsehold {

/// A strip along a side edge of the open tray that the user drags to make it
/// wider or narrower (X11 gives a window placed by us no frame to resize by).
/// It reports how far the pointer went since the press; the panel decides.
class TrayEdgeGrip final : public QWidget {
    Q_OBJECT
public:
    static constexpr int thickness = 6;

    explicit TrayEdgeGrip(QWidget *parent = nullptr);

    std::function<void()> onStarted;
    /// The pointer moved this far across since the press.
    std::function<void(qreal)> onDragged;
    std::function<void()> onEnded;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::optional<qreal> m_pressX;
};

} // namespace glimpsehold
