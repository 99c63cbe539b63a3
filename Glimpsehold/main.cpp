#include "capture/DesktopCapture.h"
#include "persistence/FinderSyncPreferenceStore.h"
#include "persistence/FolderPreferencesStore.h"
#include "persistence/LibraryDirectory.h"
#include "persistence/ShortcutPreferencesStore.h"
#include "platform/FileTrasher.h"
#include "platform/SettingsUserDefaults.h"
#include "platform/X11GlobalHotKey.h"
#include "services/LibraryCaptureIntake.h"
#include "services/LibraryModel.h"
#include "services/ShortcutCenter.h"
#include "services/SystemShortcuts.h"
#include "shell/QuitOnSignals.h"

#include <QApplication>
#include <QProcessEnvironment>

#include <stdexcept>

namespace {

// Nothing in the app removes records yet. Refusing leaves whatever an earlier
// removal staged where it is, for the desktop's Trash to take later.
class NoTrash final : public glimpsehold::FileTrasher {
public:
    std::optional<QString> trash(const QString &) override
    {
        throw std::runtime_error("The Trash is not available yet.");
    }
};

} // namespace

int main(int argc, char *argv[])
{
    using namespace glimpsehold;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Glimpsehold"));
    QApplication::setOrganizationDomain(QStringLiteral("local.glimpsehold"));
    // An accessory app: it starts with no window and keeps running without one.
    QApplication::setQuitOnLastWindowClosed(false);
    QuitOnSignals quitOnSignals;

    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const std::shared_ptr<SettingsUserDefaults> defaults = SettingsUserDefaults::standard();
    LibraryModel library(std::make_shared<NoTrash>(), LibraryDirectory::defaultDirectory(environment),
                         FolderPreferencesStore::forCurrentEnvironment(environment),
                         FinderSyncPreferenceStore::forCurrentEnvironment(environment));
    library.load();
    LibraryCaptureIntake intake(library);
    const std::unique_ptr<CaptureCoordinator> capture = DesktopCapture::makeCoordinator(intake, *defaults);
    ShortcutCenter shortcuts(ShortcutPreferencesStore(defaults), std::make_unique<X11GlobalHotKey>(),
                             SystemShortcuts::current);
    DesktopCapture::openChooserOnShortcut(shortcuts, *capture);
    return QApplication::exec();
}
