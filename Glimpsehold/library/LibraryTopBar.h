#pragma once

#include <QWidget>

class QMenu;

namespace glimpsehold {

class CapturePlace;
class FileViewSwitch;
class LibraryModel;
class LibraryWindowSettings;
class ShellIconButton;
class WindowDragArea;

/// The 40-pixel strip across the top of the library window: its empty part
/// moves the window like a title bar; its trailing end holds the card/list
/// switch, the Capture menu, Import Images and the inspector toggle (Ctrl+B).
/// A read-only library disables only Capture and Import.
class LibraryTopBar final : public QWidget {
    Q_OBJECT
public:
    static constexpr int barHeight = 40;

    LibraryTopBar(LibraryModel &library, CapturePlace &capture, LibraryWindowSettings &settings,
                  QWidget *parent = nullptr);

    [[nodiscard]] FileViewSwitch *fileViewSwitch() const { return m_fileView; }
    [[nodiscard]] ShellIconButton *captureButton() const { return m_capture; }
    [[nodiscard]] QMenu *captureMenu() const { return m_captureMenu; }
    [[nodiscard]] ShellIconButton *importButton() const { return m_import; }
    [[nodiscard]] ShellIconButton *inspectorToggle() const { return m_inspectorToggle; }
    [[nodiscard]] WindowDragArea *dragArea() const { return m_dragArea; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showInspectorSetting();

    LibraryWindowSettings &m_settings;
    WindowDragArea *m_dragArea = nullptr;
    FileViewSwitch *m_fileView = nullptr;
    ShellIconButton *m_capture = nullptr;
    QMenu *m_captureMenu = nullptr;
    ShellIconButton *m_import = nullptr;
    ShellIconButton *m_inspectorToggle = nullptr;
};

} // namespace glimpsehold
