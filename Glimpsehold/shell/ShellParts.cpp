#include "shell/ShellParts.h"

#include "capture/DesktopCapture.h"
#include "looks/AppearanceController.h"
#include "persistence/TextRecognitionPreferencesStore.h"
#include "persistence/ShortcutPreferencesStore.h"
#include "platform/SettingsUserDefaults.h"
#include "platform/SystemTrasher.h"
#include "platform/X11GlobalHotKey.h"
#include "services/shortcut/ShortcutCenter.h"
#include "services/text/TesseractTextRecognizer.h"
#include "services/text/TextRecognitionCoordinator.h"
#include "services/shortcut/SystemShortcuts.h"
#include "shell/FolderFinderPlace.h"
#include "shell/NamingPlace.h"
#include "notices/NotchNoticePlace.h"
#include "shell/TextRecognitionPlace.h"
#include "shell/TrayPlace.h"

#include <QApplication>
#include <QLabel>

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

class DesktopTextRecognition final : public TextRecognitionPlace {
public:
    DesktopTextRecognition(LibraryModel &library, const QProcessEnvironment &environment)
        : m_coordinator(TextRecognitionCoordinator::Library::of(library),
                        std::make_shared<TesseractTextRecognizer>(),
                        TextRecognitionPreferencesStore::forCurrentEnvironment(environment))
    {
    }
    void start() override { m_coordinator.start(); }
    void enqueue(const QList<QUuid> &ids) override { m_coordinator.enqueue(ids); }
    void recordsRemoved(const QList<QUuid> &ids) override { m_coordinator.recordsRemoved(ids); }

private:
    TextRecognitionCoordinator m_coordinator;
};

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
    parts.environment = [] { return QProcessEnvironment::systemEnvironment(); };
    parts.trasher = std::make_shared<SystemTrasher>();
    parts.standardDefaults = SettingsUserDefaults::standard();
    parts.dragStagingRoot = DragStaging::defaultRoot();
    parts.makeCapture = [](LibraryModel &library) { return DesktopCapture::makePlace(library); };
    parts.makeNaming = [](LibraryModel &) { return std::make_shared<StandInNaming>(); };
    parts.makeTray = [](LibraryModel &, NamingPlace &, AppRouter &, DragStaging, TrayPreferencesStore) {
        return std::make_shared<StandInTray>();
    };
    parts.makeTextRecognition = [](LibraryModel &library, const QProcessEnvironment &environment) {
        return std::make_shared<DesktopTextRecognition>(library, environment);
    };
    parts.makeAppearance = [] {
        return std::make_shared<AppearanceController>(AppearancePreferenceStore(SettingsUserDefaults::standard()),
                                                      ThemePreferenceStore(SettingsUserDefaults::standard()));
    };
    parts.makeFolderFinder = [](LibraryModel &, AppRouter &) { return std::make_shared<StandInFolderFinder>(); };
    parts.makeShortcuts = [] {
        return std::make_shared<ShortcutCenter>(ShortcutPreferencesStore(SettingsUserDefaults::standard()),
                                                std::make_unique<X11GlobalHotKey>(), SystemShortcuts::current);
    };
    parts.makeNotices = [defaults = parts.standardDefaults](ShortcutCenter &shortcuts, LibraryModel &library,
                                                            TrayPlace &tray, std::function<void()> openLibrary) {
        return makeNotchNoticePlace(shortcuts, library, tray, std::move(openLibrary), defaults);
    };
    parts.makeLibraryContent = [] {
        auto *placeholder = new QLabel(u"Library"_qs);
        placeholder->setAlignment(Qt::AlignCenter);
        return placeholder;
    };
    parts.beep = [] { QApplication::beep(); };
    return parts;
}

} // namespace glimpsehold
