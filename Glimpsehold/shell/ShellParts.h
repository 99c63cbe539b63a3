#pragma once

#include "persistence/TrayPreferencesStore.h"
#include "services/images/DragStaging.h"

#include <QProcessEnvironment>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace glimpsehold {

class AppRouter;
class AppearanceController;
class CapturePlace;
class FileTrasher;
class FolderFinderPlace;
class LibraryModel;
class NamingPlace;
class NoticePlace;
class ShortcutCenter;
class TextRecognitionPlace;
class TrayPlace;
class UserDefaults;

/// How the application object makes each long-lived object. standard() gives
/// the real ones, and stand-ins for the subsystems not built yet; tests swap
/// in fakes. Each factory runs once, at its place in the start-up order.
struct ShellParts {
    /// The process environment, read afresh for every store that takes it.
    std::function<QProcessEnvironment()> environment;
    std::shared_ptr<FileTrasher> trasher;
    /// Where the library window keeps its frame.
    std::shared_ptr<UserDefaults> standardDefaults;
    /// "Glimpsehold Drag", purged at every launch.
    QString dragStagingRoot;

    std::function<std::shared_ptr<CapturePlace>(LibraryModel &)> makeCapture;
    std::function<std::shared_ptr<NamingPlace>(LibraryModel &)> makeNaming;
    std::function<std::shared_ptr<TrayPlace>(LibraryModel &, NamingPlace &, AppRouter &, DragStaging,
                                              TrayPreferencesStore)>
        makeTray;
    std::function<std::shared_ptr<TextRecognitionPlace>(LibraryModel &, const QProcessEnvironment &)>
        makeTextRecognition;
    std::function<std::shared_ptr<AppearanceController>()> makeAppearance;
    std::function<std::shared_ptr<FolderFinderPlace>(LibraryModel &, AppRouter &)> makeFolderFinder;
    std::function<std::shared_ptr<ShortcutCenter>()> makeShortcuts;
    std::function<std::shared_ptr<NoticePlace>(ShortcutCenter &, LibraryModel &, TrayPlace &,
                                               std::function<void()> openLibrary)>
        makeNotices;
    /// The library window's root widget.
    std::function<QWidget *()> makeLibraryContent;
    /// Opens the Settings window; none until it exists.
    std::function<void()> openSettings;
    /// The desktop's beep.
    std::function<void()> beep;

    [[nodiscard]] static ShellParts standard();
};

} // namespace glimpsehold
