#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QFileDialog;

namespace glimpsehold {

class TrayController;

/// The keyboard of one display's tray, for its inline form. The panel is
/// override-redirect: the window manager never gives it the keyboard and Qt
/// activates no such window on a press, so it takes the keyboard itself while
/// the form is edited, and hands it back when the form closes. The form's
/// folder chooser is part of it: the chooser hands the keyboard to the panel
/// before its window goes (docs/tray.md, The inline form and the keyboard).
class TrayKeyboardHandOff final : public QObject {
    Q_OBJECT
public:
    explicit TrayKeyboardHandOff(TrayController &tray);
    ~TrayKeyboardHandOff() override;

    /// The panel's window, once made; the hand-off forgets it when it goes.
    void setWindow(QWidget *window);

    /// The window accepts focus and is activated; the name field has the
    /// keys unless another control of the panel has them.
    void take();
    /// The window takes no focus again and its focused control lets go;
    /// with `backToWindowManager` (the form closed), a keyboard it still has
    /// goes back to the window manager.
    void release(bool backToWindowManager);
    /// A press landed in the open form: it takes typing again, also after an
    /// outside press or a window manager took the keyboard away.
    void formPressed();
    /// Whether the panel holds the keyboard for the form, from its opening, a
    /// press into it or the end of the folder chooser until the form closes
    /// or a press lands outside.
    [[nodiscard]] bool hasKeyboard() const { return m_hasKeyboard; }

    /// Opens the folder chooser at `startingAt` over the window. The
    /// completion runs once, with the folder or none, once the chooser's
    /// window has gone; when endChooser() ends it, at once.
    void chooseFolder(const std::optional<QString> &startingAt,
                      std::function<void(std::optional<QString>)> completion);
    /// Ends an open chooser, unanswered (the tray hides).
    void endChooser();

private:
    TrayController &m_tray;
    QPointer<QWidget> m_window;
    bool m_hasKeyboard = false;
    QPointer<QFileDialog> m_folderChooser;
    /// endChooser() is ending the chooser: its answer comes at once.
    bool m_isEndingChooser = false;
};

} // namespace glimpsehold
