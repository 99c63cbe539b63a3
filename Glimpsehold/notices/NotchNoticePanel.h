#pragma once

#include <QWidget>

namespace glimpsehold {

class NotchNoticePresentation;
class NotchNoticeView;

/// The borderless window that hosts the notice view: above everything, never
/// taking focus, placed by us rather than the window manager, and left out of
/// screenshots.
class NotchNoticePanel : public QWidget {
    Q_OBJECT
public:
    NotchNoticePanel(NotchNoticePresentation &presentation, NotchNoticeView *view, bool translucent);

    [[nodiscard]] NotchNoticeView *view() const { return m_view; }
    /// Lets clicks through to what lies below (the capture notice must not
    /// block the screen it confirms).
    void setPassesInput(bool passes);
    [[nodiscard]] bool passesInput() const;
    /// Moves and sizes the panel and shows it without activating it.
    void showAt(const QRect &frame);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateShape();

    NotchNoticePresentation &m_presentation;
    NotchNoticeView *m_view;
    bool m_translucent;
    bool m_onX11; // window shapes and stacking exist only on the X server
};

} // namespace glimpsehold
