#pragma once

#include "shell/ShellParts.h"

#include <QObject>

#include <memory>

class QSystemTrayIcon;

namespace glimpsehold {

class ImportProgressView;
class LibraryAlerts;
class LibraryCommands;
class LibraryWindowController;
class MenuBarContent;

/// The application object: builds every long-lived object once, in a fixed
/// order, and connects them. Everything it builds lives until it is destroyed
/// at the end of the process. Callbacks hold their targets weakly, except
/// where a target must live as long as the callback (the folder-finder
/// toggle, the launch callback, the reopen callback's notices).
class GlimpseholdApp final : public QObject {
    Q_OBJECT
public:
    explicit GlimpseholdApp(ShellParts parts, QObject *parent = nullptr);
    ~GlimpseholdApp() override;

    /// Puts the item in the system tray. Where the desktop has none, opens
    /// the library window instead, so there is always a way in and out.
    void showMenuBarItem();

    [[nodiscard]] LibraryWindowController &libraryWindow() const { return *m_libraryWindow; }
    [[nodiscard]] NoticePlace &startupNotice() const { return *m_startupNotice; }
    [[nodiscard]] LibraryModel &library() const { return *m_library; }
    [[nodiscard]] CapturePlace &capture() const { return *m_capture; }
    [[nodiscard]] NamingPlace &naming() const { return *m_naming; }
    [[nodiscard]] ShortcutCenter &shortcuts() const { return *m_shortcuts; }
    [[nodiscard]] AppRouter &router() const { return *m_router; }
    [[nodiscard]] TrayPlace &tray() const { return *m_tray; }
    [[nodiscard]] TextRecognitionPlace &textRecognition() const { return *m_textRecognition; }
    [[nodiscard]] AppearanceController &appearance() const { return *m_appearance; }
    [[nodiscard]] MenuBarContent &menuBarContent() const { return *m_menuBarContent; }
    [[nodiscard]] QSystemTrayIcon *menuBarItem() const { return m_menuBarItem; }

private:
    void connectLibrary();
    void connectCapture();

    ShellParts m_parts;
    std::unique_ptr<LibraryWindowController> m_libraryWindow;
    std::shared_ptr<NoticePlace> m_startupNotice;
    std::shared_ptr<LibraryModel> m_library;
    std::unique_ptr<LibraryAlerts> m_libraryAlerts;
    std::unique_ptr<ImportProgressView> m_importProgress;
    std::shared_ptr<CapturePlace> m_capture;
    std::shared_ptr<NamingPlace> m_naming;
    std::shared_ptr<ShortcutCenter> m_shortcuts;
    std::shared_ptr<AppRouter> m_router;
    std::shared_ptr<TrayPlace> m_tray;
    std::shared_ptr<TextRecognitionPlace> m_textRecognition;
    std::shared_ptr<AppearanceController> m_appearance;
    std::unique_ptr<LibraryCommands> m_commands;
    std::unique_ptr<MenuBarContent> m_menuBarContent;
    QSystemTrayIcon *m_menuBarItem = nullptr;
};

} // namespace glimpsehold
