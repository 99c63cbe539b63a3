#pragma once

#include "shared/AppContext.h"
#include "shell/ShellParts.h"

#include <QObject>

#include <memory>

class QSystemTrayIcon;

namespace glimpsehold {

class FolderFinderPlace;
class ImportProgressView;
class LibraryAlerts;
class LibraryCommands;
class LibraryWindowController;
class MenuBarContent;
class NoticePlace;

/// The application object: builds every long-lived object once, in a fixed
/// order, and connects them. Its members are declared in that order, so they
/// are destroyed in reverse: nothing outlives what it refers to. Connections
/// and queued calls have the app object as their context and hold their
/// targets weakly, except where a target must live as long as the connection
/// (the folder-finder toggle).
class GlimpseholdApp final : public QObject {
    Q_OBJECT
public:
    explicit GlimpseholdApp(ShellParts parts, QObject *parent = nullptr);
    ~GlimpseholdApp() override;

    /// Puts the item in the system tray, now or when a tray starts. While the
    /// desktop has none, opens the library window too, so there is always a
    /// way in and out.
    void showMenuBarItem();
    /// Launching has finished: on the next turn of the event loop the tray
    /// activates and the start-up notices begin.
    void launched();
    /// The user started Glimpsehold again while it runs: any notice goes
    /// and the library window opens on the section the router shows.
    void reopened();

    [[nodiscard]] const AppContext &context() const { return m_context; }
    [[nodiscard]] LibraryModel &library() const { return *m_context.library; }
    [[nodiscard]] CapturePlace &capture() const { return *m_context.capture; }
    [[nodiscard]] NamingCoordinator &naming() const { return *m_context.naming; }
    [[nodiscard]] AppRouter &router() const { return *m_context.router; }
    [[nodiscard]] TrayPlace &tray() const { return *m_context.tray; }
    [[nodiscard]] TextRecognitionCoordinator &textRecognition() const { return *m_context.textRecognition; }
    [[nodiscard]] AppearanceController &appearance() const { return *m_context.appearance; }
    [[nodiscard]] ShortcutCenter &shortcuts() const { return *m_context.shortcuts; }
    [[nodiscard]] LibraryCommands &commands() const { return *m_commands; }
    [[nodiscard]] LibraryWindowController &libraryWindow() const { return *m_libraryWindow; }
    [[nodiscard]] MenuBarContent &menuBarContent() const { return *m_menuBarContent; }
    [[nodiscard]] QSystemTrayIcon *menuBarItem() const { return m_menuBarItem.get(); }

private:
    /// Whether the launch opens the library window: only when the desktop
    /// has no tray to hold the app's item.
    [[nodiscard]] static bool opensWindowAtLaunch();
    void buildLibrary();
    void loadLibrary();
    void presentSettingsNotices(LibraryModel &library);
    void connectCapture();

    // In build order.
    ShellParts m_parts;
    AppContext m_context; // the library … the shortcuts
    std::unique_ptr<LibraryCommands> m_commands;
    std::unique_ptr<LibraryWindowController> m_libraryWindow;
    std::shared_ptr<NoticePlace> m_startupNotice;
    std::unique_ptr<MenuBarContent> m_menuBarContent;
    std::unique_ptr<LibraryAlerts> m_libraryAlerts;       // built once the library is loaded
    std::unique_ptr<ImportProgressView> m_importProgress; // built once the library is loaded
    std::unique_ptr<QSystemTrayIcon> m_menuBarItem;
};

} // namespace glimpsehold
