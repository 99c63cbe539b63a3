#pragma once

#include <functional>
#include <memory>

class QWidget;

namespace glimpsehold {

struct AppContext;
class AppearanceController;
class CapturePlace;
class FileTrasher;
class FolderFinderPlace;
class LibraryPreread;
class NamingCoordinator;
class NoticePlace;
class ShortcutCenter;
class TextRecognitionCoordinator;
class TrayPlace;

/// How the application object makes each long-lived object. standard() gives
/// the real ones; tests swap in fakes. Each factory runs once, at its place in the start-up order, and
/// takes the one context that holds everything built before it.
struct ShellParts {
    /// Fills what the context holds before anything is built.
    std::function<AppContext()> makeContext;
    std::shared_ptr<FileTrasher> trasher;
    /// The library's document, read ahead while Qt starts (none: read at load).
    std::shared_ptr<LibraryPreread> libraryPreread;

    std::function<std::shared_ptr<CapturePlace>(const AppContext &)> makeCapture;
    std::function<std::shared_ptr<NamingCoordinator>(const AppContext &)> makeNaming;
    std::function<std::shared_ptr<TrayPlace>(const AppContext &)> makeTray;
    std::function<std::shared_ptr<TextRecognitionCoordinator>(const AppContext &)> makeTextRecognition;
    std::function<std::shared_ptr<AppearanceController>(const AppContext &)> makeAppearance;
    std::function<std::shared_ptr<FolderFinderPlace>(const AppContext &)> makeFolderFinder;
    std::function<std::shared_ptr<ShortcutCenter>(const AppContext &)> makeShortcuts;
    std::function<std::shared_ptr<NoticePlace>(const AppContext &)> makeNotices;
    /// The library window's root widget.
    std::function<QWidget *(const AppContext &)> makeLibraryContent;
    /// Opens the one Settings window, built the first time.
    std::function<void(const AppContext &)> openSettings;
    /// The desktop's beep.
    std::function<void()> beep;

    [[nodiscard]] static ShellParts standard();
};

} // namespace glimpsehold
