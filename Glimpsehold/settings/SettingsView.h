#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;

namespace glimpsehold {

class AppearanceController;
class LibraryModel;
class ShortcutCenter;
class TextRecognitionCoordinator;
class ThemedLabel;
class WarningLine;

/// The Settings form: seven titled sections (appearance, capture shortcut,
/// after capture, text recognition, permissions, file manager, library).
/// It keeps no setting of its own: every control reads the object that owns
/// its setting, writes through that object's own operation and follows it,
/// wherever else the setting is changed.
class SettingsView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int formWidth = 560;

    /// What the form reads and writes. The four objects must outlive the view.
    struct Sources {
        LibraryModel &library;
        ShortcutCenter &shortcuts;
        TextRecognitionCoordinator &textRecognition;
        AppearanceController &appearance;
        /// Whether screen capture is allowed, never asking; read when the view
        /// is made and whenever the app becomes active again.
        std::function<bool()> hasScreenRecording;
        /// Shows a folder selected in the file manager, not opened.
        std::function<void(const QString &)> reveal;
    };

    explicit SettingsView(Sources sources, QWidget *parent = nullptr);

protected:
    bool event(QEvent *event) override;

private:
    /// Takes the height the form needs at its width: captions wrap, notes
    /// come and go.
    void fitHeight();

    void buildAppearance(QLayout *form);
    void buildShortcut(QLayout *form);
    void buildAfterCapture(QLayout *form);
    void buildTextRecognition(QLayout *form);
    void buildPermissions(QLayout *form);
    void buildFileManager(QLayout *form);
    void buildLibrary(QLayout *form);

    void showShortcut();
    void showTextRecognition();
    /// Reads the permission again (on building and when the app becomes active).
    void refreshPermission();

    Sources m_sources;

    ThemedLabel *m_selectedTheme = nullptr;
    ThemedLabel *m_appearanceCaption = nullptr;

    QCheckBox *m_shortcutEnabled = nullptr;
    QWidget *m_shortcutRow = nullptr;
    QPushButton *m_reset = nullptr;
    WarningLine *m_shortcutProblem = nullptr;
    ThemedLabel *m_shortcutInstruction = nullptr;

    QCheckBox *m_recognizeText = nullptr;
    ThemedLabel *m_recognitionStatus = nullptr;
    WarningLine *m_recognitionUnavailable = nullptr;

    ThemedLabel *m_permissionSymbol = nullptr;
    ThemedLabel *m_permissionLabel = nullptr;
    ThemedLabel *m_permissionCaption = nullptr;

    QCheckBox *m_syncWithFileManager = nullptr;
};

} // namespace glimpsehold
