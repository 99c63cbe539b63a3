#pragma once

#include <QMainWindow>

#include <functional>

namespace glimpsehold {

/// The library window. It answers Ctrl+K itself, whatever control inside it
/// has focus: on X11 a line edit takes Ctrl+K (delete to end of line) before
/// any shortcut sees it, so the key is caught as a shortcut override.
/// Closing it hides it: the window, on the X server too, lives as long as
/// the process.
class LibraryAppWindow final : public QMainWindow {
    Q_OBJECT
public:
    explicit LibraryAppWindow(QWidget *parent = nullptr);
    ~LibraryAppWindow() override;

    /// Opens or closes the folder finder; none until the controller sets it.
    std::function<void()> findFolder;

    /// Ctrl+K exactly: Shift, Alt or Super with it are left to the standard
    /// handling; the keypad flag is ignored, and the key code is the same
    /// with Caps Lock on.
    [[nodiscard]] static bool isFindFolderKey(Qt::KeyboardModifiers modifiers, int key);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
};

} // namespace glimpsehold
