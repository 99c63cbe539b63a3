#pragma once

#include <QWidget>

#include <functional>

namespace glimpsehold {

/// The folder finder's window: frameless, above other windows, left off the
/// taskbar, and unlike the app's other floating panels it takes the keyboard.
/// Its clear parts are see-through only where a compositor runs; without one
/// the window is cut to the card's outline.
class FinderPanel final : public QWidget {
    Q_OBJECT
public:
    explicit FinderPanel(bool translucent);

    /// The panel stopped being the window that takes the keyboard: a click
    /// elsewhere, another application, the desktop.
    std::function<void()> onResignKey;
    /// Esc reached the panel itself.
    std::function<void()> onCancel;

    [[nodiscard]] bool isTranslucent() const { return m_translucent; }
    /// Shows the panel in front of every window, taking the keyboard.
    void present();
    /// Where the card lies, in the panel's coordinates, with its corner
    /// radius: the window's outline where nothing can be see-through.
    void setCardOutline(const QRect &card, int radius);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool m_translucent;
    bool m_onX11; // window shapes and stacking exist only on the X server
};

} // namespace glimpsehold
