#pragma once

#include <functional>

class QMenuBar;

namespace glimpsehold {

class AppRouter;
class AppearanceController;
class CapturePlace;
class LibraryModel;

/// The app's own commands on the library window's menu bar: File (import,
/// Settings, close, quit), View (folder finder, colour theme, native
/// appearance) and Capture. Menus read the current state each time they open.
class LibraryCommands {
public:
    LibraryCommands(LibraryModel &library, CapturePlace &capture, AppRouter &router,
                    AppearanceController &appearance);

    /// Opens the Settings window; "Settings…" is disabled while none is set.
    std::function<void()> openSettings;
    /// Closes the library window (it stays built).
    std::function<void()> closeWindow;

    /// Adds the menus to `bar`.
    void fill(QMenuBar *bar);

private:
    void addFileMenu(QMenuBar *bar);
    void addViewMenu(QMenuBar *bar);
    void addCaptureMenu(QMenuBar *bar);

    LibraryModel &m_library;
    CapturePlace &m_capture;
    AppRouter &m_router;
    AppearanceController &m_appearance;
};

} // namespace glimpsehold
