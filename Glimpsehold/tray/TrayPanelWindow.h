#pragma once

#include <QSizeF>
#include <QWidget>

namespace glimpsehold {

class TrayContentView;
class TrayController;
class TrayDisplayPanelController;
class TrayEdgeGrip;
class TrayIslandHandle;

/// The tray's window, "Glimpsehold Tray": above everything, never taking
/// focus, placed by us rather than the window manager, shaped to the tray's
/// outline so clicks in its clear corners reach what lies below. It shows the
/// Inbox while open; as the floating island it is moved by its handle; open,
/// its side edges resize it. Closing it hides the tray.
class TrayPanelWindow final : public QWidget {
    Q_OBJECT
public:
    TrayPanelWindow(TrayController &tray, TrayDisplayPanelController &controller);

    /// The notch the outline is cut around (zero floating).
    void setNotchSize(const QSizeF &size);
    /// The compact form shows only its outline (and, floating, its handle).
    void setCollapsed(bool collapsed);
    /// Whether it shows the open tray.
    [[nodiscard]] bool isOpen() const { return !m_collapsed; }
    /// Whether a compositor lets the desktop show through (and fades show).
    [[nodiscard]] bool isTranslucent() const { return m_translucent; }

    /// The root view (header, content, footer, closed form), filling the
    /// window; it takes the content view in. The island handle and the grips
    /// stay above it and are its children, so a file dragged over them still
    /// reaches its drop target.
    void setRootView(QWidget *view);

    [[nodiscard]] TrayContentView *content() const { return m_content; }
    [[nodiscard]] TrayIslandHandle *islandHandle() const { return m_islandHandle; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    /// Watches left presses inside the panel: one that lands on neither a
    /// tile nor a marked control clears the selection. Tells the panel's
    /// controller when the pointer comes over the window.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateShape();
    void placeChildren();
    [[nodiscard]] TrayEdgeGrip *makeGrip(bool rightEdge);

    TrayController &m_tray;
    TrayDisplayPanelController &m_controller;
    bool m_translucent;
    bool m_collapsed = true;
    QSizeF m_notchSize{0, 0};
    TrayContentView *m_content;
    QWidget *m_rootView = nullptr;
    TrayIslandHandle *m_islandHandle;
    TrayEdgeGrip *m_leftGrip;
    TrayEdgeGrip *m_rightGrip;
};

} // namespace glimpsehold
