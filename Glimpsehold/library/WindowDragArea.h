#pragma once

#include <QPoint>
#include <QWidget>

#include <optional>

namespace glimpsehold {

/// Lies behind the library window's top bar and behaves like a title bar:
/// pulling on it moves the window, a double-click maximizes or restores it.
/// Presses on the controls in front of it never reach it.
///
/// The move starts once the pointer has travelled the desktop's drag
/// distance, not on the press itself: asked to move on a bare click, some
/// window managers keep the window stuck to the pointer after the release.
class WindowDragArea final : public QWidget {
    Q_OBJECT
public:
    explicit WindowDragArea(QWidget *parent = nullptr);

    /// Maximizes a normal window, restores a maximized one.
    static void toggleMaximized(QWidget *window);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    std::optional<QPoint> m_pressedAt;
};

} // namespace glimpsehold
