#pragma once

#include "capture/SelectionOverlay.h"

#include <QWidget>

#include <functional>
#include <memory>

namespace glimpsehold {

/// The overlay on one screen: frameless, above everything and placed by us,
/// not by the window manager. Paints its screen's part of the snapshot, the
/// dim, the hole and the highlight, and turns pointer and key events into
/// changes of the shared state.
class OverlayPanel final : public QWidget {
    Q_OBJECT
public:
    OverlayPanel(QScreen *screen, std::shared_ptr<SelectionOverlay::State> state);

    [[nodiscard]] QScreen *overlayScreen() const { return m_screen; }

    /// Ends the presentation with a pick, or none.
    std::function<void(std::optional<SelectionOverlay::Selection>)> onFinish;
    /// Asks every panel to show a change of the shared state.
    std::function<void()> onChange;

    /// Repaints what the last change touched.
    void refresh();
    /// Finds the window under `point` (global) and tells the panels when it changed.
    void updateHovered(const QPointF &point);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    [[nodiscard]] bool isWindowMode() const;
    /// The hole, or none, in this panel's coordinates.
    [[nodiscard]] std::optional<QRectF> hole() const;
    /// Everything a paint of the current state touches beyond the dim.
    [[nodiscard]] QRect litArea() const;
    [[nodiscard]] QRectF sizeLabelFrame(const QRectF &hole) const;
    void finish(std::optional<SelectionOverlay::Selection> selection);
    void endDrag();

    QPointer<QScreen> m_screen;
    std::shared_ptr<SelectionOverlay::State> m_state; // holds the snapshot m_image shows
    QImage m_image;   // this screen's part of the snapshot
    QRect m_lastLit;  // what the last paint lit, to be repainted at the next change
};

} // namespace glimpsehold
