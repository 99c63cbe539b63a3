/*
 * Fills ShellParts with the real factories. Each one reads what it needs from the context by
 * dereferencing its members, so the start-up order matters: the library comes before whatever
 * works on it, the router before the folder finder, and the shortcuts, capture and tray before the
 * notices. Several factories also connect the library's signals to the object they build, so that
 * object follows the records without further wiring. Function pointers and lambdas stand in for
 * whatever must be asked anew at the time of use.
 */
#include "shell/ShellParts.h"

#include "capture/DesktopCapture.h"
#include "library/FolderFinderController.h"
#include "library/LibraryWindow.h"
#include "looks/AppearanceController.h"
#include "naming/NamingPanelController.h"
#include "notices/NotchNoticePlace.h"
#include "persistence/PreferenceSuite.h"
#include "platform/desktop/FileManager.h"
#include "platform/desktop/ReduceMotion.h"
#include "platform/settings/SettingsUserDefaults.h"
#include "platform/files/SystemTrasher.h"
#include "platform/x11/X11GlobalHotKey.h"
#include "services/app/AppRouter.h"
#include "services/images/ThumbnailLoader.h"
#include "services/library/LibraryModel.h"
#include "services/naming/NamingCoordinator.h"
#include "services/shortcut/ShortcutCenter.h"
#include "services/shortcut/SystemShortcuts.h"
#include "services/text/TesseractTextRecognizer.h"
#include "services/text/TextRecognitionCoordinator.h"
#include "settings/SettingsWindow.h"
#include "shared/AppContext.h"
#include "shared/CapturePlace.h"
#include "shared/FolderFinderPlace.h"
#include "library/LibraryAppWindow.h"
#include "shared/TrayPlace.h"
#include "looks/TrayGlassBackground.h"
#include "tray/RootTrayPlace.h"

#include <QApplication>
#include <QDir>

#include <stop_token>

namespace glimpsehold {

namespace {

// The library window while it is open and not minimised.
std::optional<QRect> openLibraryWindowFrame()
{
    // Qt still counts a minimised window as visible, so both checks are needed. The frame geometry
    // includes the window manager's title bar and borders.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *library = qobject_cast<LibraryAppWindow *>(window);
            library && library->isVisible() && !library->isMinimized())
            return library->frameGeometry();
    }
    return std::nullopt;
}

void desktopBeep()
{
    QApplication::beep();
}

} // namespace

// Stores functions and builds little itself: the trasher and an empty holder for the Settings
// window. libraryPreread stays null, so the document is read at load.
ShellParts ShellParts::standard()
{
    ShellParts parts;
    parts.makeContext = [] {
        AppContext context;
        context.environment = [] { return QProcessEnvironment::systemEnvironment(); };
        context.standardDefaults = SettingsUserDefaults::standard();
        // Calls the environment function set above, so that assignment must stay ahead of this
        // one.
        context.dataFolderDefaults = PreferenceSuite::forEnvironment(context.environment());
        context.thumbnails = &ThumbnailLoader::shared();
        return context;
    };
    parts.trasher = std::make_shared<SystemTrasher>();
    parts.makeCapture = [](const AppContext &context) {
        return DesktopCapture::makePlace(*context.library, *context.standardDefaults);
    };
    parts.makeNaming = [](const AppContext &context) {
        // The panel callback keeps its own copy of standardDefaults, because the coordinator may
        // call it after the context reference passed in here has ended.
        auto naming = std::make_shared<NamingCoordinator>(
            *context.library, [defaults = context.standardDefaults](NamingCoordinator &coordinator) {
                return std::make_unique<NamingPanelController>(coordinator, defaults);
            });
        // With the coordinator as the receiver, Qt drops the connection when either side is
        // destroyed.
        QObject::connect(context.library.get(), &LibraryModel::recordsRemoved, naming.get(),
                         &NamingCoordinator::recordsRemoved);
        return naming;
    };
    parts.makeTray = &RootTrayPlace::make;
    parts.makeTextRecognition = [](const AppContext &context) {
        auto coordinator = std::make_shared<TextRecognitionCoordinator>(
            TextRecognitionCoordinator::Library::of(*context.library), std::make_shared<TesseractTextRecognizer>(),
            context.preferences());
        // These signals report only changes made from here on. Records already in the library
        // don't arrive this way and have to be scheduled when recognition starts.
        LibraryModel *library = context.library.get();
        QObject::connect(library, &LibraryModel::recordsAdded, coordinator.get(), &TextRecognitionCoordinator::enqueue);
        QObject::connect(library, &LibraryModel::recordsRemoved, coordinator.get(),
                         &TextRecognitionCoordinator::recordsRemoved);
        return coordinator;
    };
    parts.makeAppearance = [](const AppContext &context) {
        return std::make_shared<AppearanceController>(context.preferences());
    };
    parts.makeFolderFinder = [](const AppContext &context) {
        FolderFinderController::Surroundings surroundings;
        surroundings.showInFileManager = &FileManager::reveal;
        surroundings.anchorFrame = &openLibraryWindowFrame;
        // Translucency and the home folder are read once, when the finder is made. The anchor
        // frame and reduced motion are passed as functions, so their answers can change while the
        // finder lives.
        surroundings.translucent = TrayGlassBackground::isTranslucent();
        surroundings.reduceMotion = &ReduceMotion::isOn;
        surroundings.home = QDir::homePath();
        // Captures the loader's pointer rather than the context, and hands the stop token on so
        // that the caller's wish to give up reaches the loader.
        surroundings.thumbnails = [loader = context.thumbnails](QString path, int maxPixelSize,
                                                                std::stop_token giveUp) {
            return loader->thumbnail(std::move(path), maxPixelSize, std::move(giveUp));
        };
        return std::make_shared<FolderFinderController>(*context.library, *context.router, std::move(surroundings));
    };
    parts.makeShortcuts = [](const AppContext &context) {
        return std::make_shared<ShortcutCenter>(context.preferences(),
                                                std::make_unique<X11GlobalHotKey>(), SystemShortcuts::current);
    };
    parts.makeNotices = [](const AppContext &context) {
        // Dereferences the shortcuts, library, capture and tray, so all four must be in the
        // context by now. The callback holds the router weakly: it doesn't keep the router alive,
        // and does nothing once the router is gone. Otherwise it shows the library at the section
        // the router already has.
        return makeNotchNoticePlace(*context.shortcuts, *context.library, *context.capture, *context.tray,
                                    [router = std::weak_ptr(context.router)] {
                                        if (const auto shared = router.lock())
                                            shared->showLibrary(shared->librarySection());
                                    },
                                    context.standardDefaults);
    };
    parts.makeLibraryContent = [](const AppContext &context) {
        return new LibraryWindow(context, LibraryPanes::standard(context), desktopBeep);
    };
    // std::function needs a callable that can be copied, which a captured unique_ptr would
    // prevent; the shared_ptr around it solves that and lets copies of ShellParts share one
    // window. The window is built from the context of the first call, and later calls only open it
    // again. The permission callback refers to the capture object itself, which must therefore
    // outlive the window's use of it.
    parts.openSettings = [settings = std::make_shared<std::unique_ptr<SettingsWindow>>()](const AppContext &context) {
        if (!*settings)
            *settings = std::make_unique<SettingsWindow>(SettingsView::Sources{
                *context.library, *context.shortcuts, *context.textRecognition, *context.appearance,
                [&capture = *context.capture] { return capture.hasPermission(); },
                &FileManager::reveal});
        (*settings)->open();
    };
    parts.beep = desktopBeep;
    return parts;
}

} // namespace glimpsehold
