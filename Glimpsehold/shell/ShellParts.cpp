#include "shell/ShellParts.h"

#include "capture/DesktopCapture.h"
#include "library/LibraryWindow.h"
#include "looks/AppearanceController.h"
#include "notices/NotchNoticePlace.h"
#include "persistence/PreferenceSuite.h"
#include "platform/SettingsUserDefaults.h"
#include "platform/SystemTrasher.h"
#include "platform/X11GlobalHotKey.h"
#include "services/app/AppRouter.h"
#include "services/images/ThumbnailLoader.h"
#include "services/library/LibraryModel.h"
#include "services/shortcut/ShortcutCenter.h"
#include "services/shortcut/SystemShortcuts.h"
#include "services/text/TesseractTextRecognizer.h"
#include "services/text/TextRecognitionCoordinator.h"
#include "shell/AppContext.h"
#include "shell/CapturePlace.h"
#include "shell/FolderFinderPlace.h"
#include "shell/NamingPlace.h"
#include "shell/TrayPlace.h"

#include <QApplication>

namespace glimpsehold {

namespace {

// Stand-ins hold the places of subsystems still being built; each is
// replaced by the real object in ShellParts::standard() when it lands.

class StandInNaming final : public NamingPlace {
public:
    void recordsRemoved(const QList<QUuid> &) override {}
};

class StandInTray final : public TrayPlace {
public:
    bool isEnabled() const override { return false; }
    void setEnabled(bool) override {}
    bool isVisible() const override { return false; }
    void show() override {}
    void hide() override {}
    void savePreferences() override {}
    TrayMode mode() const override { return TrayMode::topCenter; }
    void setMode(TrayMode) override {}
    bool hardwareNotchAvailable() const override { return false; }
    QList<TrayDisplayChoice> displays() const override { return {}; }
    std::optional<std::uint32_t> preferredDisplayID() const override { return std::nullopt; }
    void setPreferredDisplay(std::optional<std::uint32_t>) override {}
    void pruneSelection() override {}
    void activateAtLaunch() override {}
};

void desktopBeep()
{
    QApplication::beep();
}

class StandInFolderFinder final : public FolderFinderPlace {
public:
    bool isShowing() const override { return false; }
    void show() override {}
    void dismiss() override {}
};

} // namespace

ShellParts ShellParts::standard()
{
    ShellParts parts;
    parts.makeContext = [] {
        AppContext context;
        context.environment = [] { return QProcessEnvironment::systemEnvironment(); };
        context.standardDefaults = SettingsUserDefaults::standard();
        context.dataFolderDefaults = PreferenceSuite::forEnvironment(context.environment());
        context.thumbnails = &ThumbnailLoader::shared();
        return context;
    };
    parts.trasher = std::make_shared<SystemTrasher>();
    parts.makeCapture = [](const AppContext &context) {
        return DesktopCapture::makePlace(*context.library, *context.standardDefaults);
    };
    parts.makeNaming = [](const AppContext &) { return std::make_shared<StandInNaming>(); };
    parts.makeTray = [](const AppContext &) { return std::make_shared<StandInTray>(); };
    parts.makeTextRecognition = [](const AppContext &context) {
        auto coordinator = std::make_shared<TextRecognitionCoordinator>(
            TextRecognitionCoordinator::Library::of(*context.library), std::make_shared<TesseractTextRecognizer>(),
            context.preferences());
        LibraryModel *library = context.library.get();
        QObject::connect(library, &LibraryModel::recordsAdded, coordinator.get(), &TextRecognitionCoordinator::enqueue);
        QObject::connect(library, &LibraryModel::recordsRemoved, coordinator.get(),
                         &TextRecognitionCoordinator::recordsRemoved);
        return coordinator;
    };
    parts.makeAppearance = [](const AppContext &context) {
        return std::make_shared<AppearanceController>(context.preferences());
    };
    parts.makeFolderFinder = [](const AppContext &) { return std::make_shared<StandInFolderFinder>(); };
    parts.makeShortcuts = [](const AppContext &context) {
        return std::make_shared<ShortcutCenter>(context.preferences(),
                                                std::make_unique<X11GlobalHotKey>(), SystemShortcuts::current);
    };
    parts.makeNotices = [](const AppContext &context) {
        return makeNotchNoticePlace(*context.shortcuts, *context.library, *context.tray,
                                    [router = std::weak_ptr(context.router)] {
                                        if (const auto shared = router.lock())
                                            shared->showLibrary(shared->librarySection());
                                    },
                                    context.standardDefaults);
    };
    parts.makeLibraryContent = [](const AppContext &context) {
        return new LibraryWindow(context, LibraryPanes::standard(context), desktopBeep);
    };
    parts.beep = desktopBeep;
    return parts;
}

} // namespace glimpsehold
