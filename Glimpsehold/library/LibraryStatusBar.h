#pragma once

#include <QWidget>

#include <functional>

class QMenu;

namespace glimpsehold {

class AppRouter;
class AppearanceController;
class CapturePlace;
class LibraryModel;
class ShortcutCenter;
class StatusChip;
class StatusItemButton;
class TextRecognitionCoordinator;
class UndoChip;

/// The line along the bottom of the library window: the Inbox and Saved
/// counts (which also switch the section), text recognition's progress, the
/// undo chip of the last removal, a warning when saved files went missing,
/// and at the trailing end the Capture button with its shortcut and the
/// colour-theme menu. Every number is read from the models as they change.
class LibraryStatusBar final : public QWidget {
    Q_OBJECT
public:
    static constexpr int barHeight = 26;

    struct Models {
        LibraryModel &library;
        TextRecognitionCoordinator &textRecognition;
        CapturePlace &capture;
        ShortcutCenter &shortcuts;
        AppearanceController &appearance;
        AppRouter &router;
    };

    /// `beep` is the desktop's beep, for Capture while a capture runs.
    LibraryStatusBar(Models models, std::function<void()> beep, QWidget *parent = nullptr);

    [[nodiscard]] StatusChip *inboxChip() const { return m_inbox; }
    [[nodiscard]] StatusChip *savedChip() const { return m_saved; }
    /// Shown while text recognition has work waiting.
    [[nodiscard]] QWidget *recognitionProgress() const { return m_progress; }
    [[nodiscard]] QString recognitionText() const { return m_progress->accessibleName(); }
    [[nodiscard]] UndoChip *undoChip() const { return m_undo; }
    [[nodiscard]] StatusItemButton *missingChip() const { return m_missing; }
    [[nodiscard]] StatusItemButton *captureButton() const { return m_capture; }
    [[nodiscard]] StatusItemButton *themeButton() const { return m_theme; }
    [[nodiscard]] QMenu *themeMenu() const { return m_themeMenu; }

private:
    void showCounts();
    void showRecognition();
    void showRemoval();
    void showMissing();
    void showShortcut();
    void showTheme();
    void openChooser();

    Models m_models;
    std::function<void()> m_beep;
    StatusChip *m_inbox = nullptr;
    StatusChip *m_saved = nullptr;
    QWidget *m_progress = nullptr;
    UndoChip *m_undo = nullptr;
    StatusItemButton *m_missing = nullptr;
    StatusItemButton *m_capture = nullptr;
    StatusItemButton *m_theme = nullptr;
    QMenu *m_themeMenu = nullptr;
};

} // namespace glimpsehold
