#include "shell/ShellParts.h"

#include "looks/AppearanceController.h"
#include "persistence/ShortcutPreferencesStore.h"
#include "platform/SettingsUserDefaults.h"
#include "platform/SystemTrasher.h"
#include "platform/X11GlobalHotKey.h"
#include "services/ShortcutCenter.h"
#include "services/SystemShortcuts.h"
#include "shell/CapturePlace.h"
#include "shell/FolderFinderPlace.h"
#include "shell/NamingPlace.h"
#include "shell/NoticePlace.h"
#include "shell/TextRecognitionPlace.h"
#include "shell/TrayPlace.h"

#include <QApplication>
#include <QLabel>

namespace glimpsehold {

namespace {

// Stand-ins hold the places of subsystems still being built; each is
// replaced by the real object in ShellParts::standard() when it lands.

class StandInCapture final : public CapturePlace {
public:
    bool isCapturing() const override { return false; }
    void showChooser(const std::optional<QString> &) override {}
    void addMenuItems(QMenu *) override {}
};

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

class StandInTextRecognition final : public TextRecognitionPlace {
public:
    void start() override {}
    void enqueue(const QList<QUuid> &) override {}
    void recordsRemoved(const QList<QUuid> &) override {}
};

class StandInFolderFinder final : public FolderFinderPlace {
public:
    bool isShowing() const override { return false; }
    void show() override {}
    void dismiss() override {}
};

class StandInNotices final : public NoticePlace {
public:
    void captured(std::optional<std::uint32_t>) override {}
    void permissionRequired() override {}
    void showStartup() override {}
    void dismiss() override {}
    void showFailure(const QString &, const QString &) override {}
};

} // namespace

ShellParts ShellParts::standard()
{
    ShellParts parts;
    parts.environment = [] { return QProcessEnvironment::systemEnvironment(); };
    parts.trasher = std::make_shared<SystemTrasher>();
    parts.standardDefaults = SettingsUserDefaults::standard();
    parts.dragStagingRoot = DragStaging::defaultRoot();
    parts.makeCapture = [](LibraryModel &) { return std::make_shared<StandInCapture>(); };
    parts.makeNaming = [](LibraryModel &) { return std::make_shared<StandInNaming>(); };
    parts.makeTray = [](LibraryModel &, NamingPlace &, AppRouter &, DragStaging, TrayPreferencesStore) {
        return std::make_shared<StandInTray>();
    };
    parts.makeTextRecognition = [](LibraryModel &, const QProcessEnvironment &) {
        return std::make_shared<StandInTextRecognition>();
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
    parts.makeNotices = [](ShortcutCenter &, LibraryModel &, TrayPlace &, std::function<void()>) {
        return std::make_shared<StandInNotices>();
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
