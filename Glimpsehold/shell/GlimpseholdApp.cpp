#include "shell/GlimpseholdApp.h"

#include "persistence/FinderSyncPreferenceStore.h"
#include "persistence/FolderPreferencesStore.h"
#include "persistence/LibraryDirectory.h"
#include "looks/AppearanceController.h"
#include "looks/GlimpseholdThemeModifier.h"
#include "services/app/AppRouter.h"
#include "services/library/LibraryModel.h"
#include "services/shortcut/ShortcutCenter.h"
#include "shell/AppLifecycleActions.h"
#include "shell/CapturePlace.h"
#include "shell/FolderFinderPlace.h"
#include "shell/ImportProgressView.h"
#include "shell/LibraryAlerts.h"
#include "shell/LibraryAppWindow.h"
#include "shell/LibraryCommands.h"
#include "shell/LibraryWindowController.h"
#include "shell/MenuBarContent.h"
#include "shell/NamingPlace.h"
#include "notices/NoticePlace.h"
#include "shell/ShellIcon.h"
#include "shell/TextRecognitionPlace.h"
#include "shell/TrayPlace.h"

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QSystemTrayIcon>

namespace glimpsehold {

namespace {
// The next turn of the event loop; `block` and what it holds live until then.
void queueOnMainLoop(std::function<void()> block)
{
    QMetaObject::invokeMethod(qApp, std::move(block), Qt::QueuedConnection);
}
} // namespace

GlimpseholdApp::GlimpseholdApp(ShellParts parts, QObject *parent) : QObject(parent), m_parts(std::move(parts))
{
    const auto environment = m_parts.environment;

    m_library = std::make_shared<LibraryModel>(m_parts.trasher, LibraryDirectory::defaultDirectory(environment()),
                                               FolderPreferencesStore::forCurrentEnvironment(environment()),
                                               FinderSyncPreferenceStore::forCurrentEnvironment(environment()));
    m_library->load();
    // What the load found (a library that cannot be opened, repairs) is shown, not only kept.
    m_libraryAlerts = std::make_unique<LibraryAlerts>(*m_library);
    m_importProgress = std::make_unique<ImportProgressView>(*m_library);
    queueOnMainLoop([library = m_library] {
        library->reconcileWithFinder();
        library->startWatchingFinder();
    });
    // Quitting ends the undo window, so staged copies reach the Trash.
    connect(qApp, &QCoreApplication::aboutToQuit, m_library.get(),
            [library = m_library.get()] { library->finalizePendingRemoval(); });

    m_capture = m_parts.makeCapture(*m_library);
    m_naming = m_parts.makeNaming(*m_library);
    m_router = std::make_shared<AppRouter>([this] {
        // X11 has no "activate the application": bring our window forward.
        if (QWidget *window = m_libraryWindow ? m_libraryWindow->window() : nullptr) {
            window->raise();
            window->activateWindow();
        }
    });

    // Copies dragged out by an earlier run never survive a launch.
    DragStaging(m_parts.dragStagingRoot).purge();
    m_tray = m_parts.makeTray(*m_library, *m_naming, *m_router, DragStaging(m_parts.dragStagingRoot),
                              TrayPreferencesStore::forCurrentEnvironment(environment()));

    m_textRecognition = m_parts.makeTextRecognition(*m_library, environment());
    connectLibrary();
    // Starting prunes the index to the records: a library that was not opened has none.
    queueOnMainLoop([textRecognition = m_textRecognition, library = m_library] {
        if (library->canWrite())
            textRecognition->start();
    });

    m_appearance = m_parts.makeAppearance();
    queueOnMainLoop([appearance = m_appearance] { appearance->apply(); });

    // The toggle is the folder finder's only owner.
    m_router->toggleFolderFinder = [finder = m_parts.makeFolderFinder(*m_library, *m_router)] {
        if (finder->isShowing())
            finder->dismiss();
        else
            finder->show();
    };

    m_shortcuts = m_parts.makeShortcuts();
    m_shortcuts->onTrigger = [capture = std::weak_ptr(m_capture), shortcuts = std::weak_ptr(m_shortcuts),
                              beep = m_parts.beep] {
        const auto coordinator = capture.lock();
        if (!coordinator)
            return;
        std::optional<QString> shortcut;
        if (const auto centre = shortcuts.lock())
            shortcut = centre->combo().label();
        if (coordinator->isCapturing()) {
            if (beep)
                beep();
            return;
        }
        coordinator->showChooser(shortcut);
    };

    m_commands = std::make_unique<LibraryCommands>(*m_library, *m_capture, *m_router, *m_appearance);
    m_commands->openSettings = m_parts.openSettings;
    m_commands->closeWindow = [this] {
        if (QWidget *window = m_libraryWindow->window())
            window->close();
    };
    m_libraryWindow = std::make_unique<LibraryWindowController>(
        [makeContent = m_parts.makeLibraryContent] {
            QWidget *content = makeContent();
            GlimpseholdThemeModifier::apply(content);
            return content;
        },
        [router = std::weak_ptr(m_router)] {
            if (const auto shared = router.lock(); shared && shared->toggleFolderFinder)
                shared->toggleFolderFinder();
        },
        [commands = m_commands.get()](QMenuBar *bar) { commands->fill(bar); }, m_parts.standardDefaults);
    m_router->openLibraryWindow = [window = QPointer<LibraryWindowController>(m_libraryWindow.get())] {
        if (window)
            window->open();
    };

    m_startupNotice = m_parts.makeNotices(*m_shortcuts, *m_library, *m_tray, [router = std::weak_ptr(m_router)] {
        if (const auto shared = router.lock())
            shared->showLibrary(shared->librarySection());
    });

    connectCapture();
    const std::weak_ptr<NoticePlace> notices = m_startupNotice;
    m_tray->onExpanded = [notices] {
        if (const auto shared = notices.lock())
            shared->dismiss();
    };
    m_tray->onModeChanged = m_tray->onExpanded;

    auto &actions = AppLifecycleActions::shared();
    actions.onLaunch = [tray = m_tray, notices = m_startupNotice] {
        queueOnMainLoop([tray, notices] {
            tray->activateAtLaunch();
            notices->showStartup();
        });
    };
    actions.onReopen = [notices = m_startupNotice, router = std::weak_ptr(m_router)] {
        notices->dismiss();
        if (const auto shared = router.lock())
            shared->showLibrary(shared->librarySection());
    };

    m_menuBarContent = std::make_unique<MenuBarContent>(*m_tray, [] { QCoreApplication::quit(); });
}

GlimpseholdApp::~GlimpseholdApp()
{
    // The shared actions outlive this object; their holds must not.
    auto &actions = AppLifecycleActions::shared();
    actions.onLaunch = nullptr;
    actions.onReopen = nullptr;
    delete m_menuBarItem;
}

void GlimpseholdApp::connectLibrary()
{
    m_library->onRecordsAdded = [textRecognition = std::weak_ptr(m_textRecognition)](const QList<QUuid> &ids) {
        if (const auto shared = textRecognition.lock())
            shared->enqueue(ids);
    };
    m_library->onRecordsRemoved = [router = std::weak_ptr(m_router), naming = std::weak_ptr(m_naming),
                                   tray = std::weak_ptr(m_tray),
                                   textRecognition = std::weak_ptr(m_textRecognition)](const QList<QUuid> &ids) {
        if (const auto shared = router.lock()) {
            if (shared->selectedRecordID() && ids.contains(*shared->selectedRecordID()))
                shared->setSelectedRecordID(std::nullopt);
        }
        if (const auto shared = naming.lock())
            shared->recordsRemoved(ids);
        if (const auto shared = tray.lock())
            shared->pruneSelection();
        if (const auto shared = textRecognition.lock())
            shared->recordsRemoved(ids);
    };
}

void GlimpseholdApp::connectCapture()
{
    const std::weak_ptr<NoticePlace> notices = m_startupNotice;
    m_capture->onCaptured = [tray = std::weak_ptr(m_tray), notices](const ScreenshotRecord &,
                                                                    std::optional<std::uint32_t> displayID) {
        if (const auto shared = tray.lock(); shared && shared->isEnabled() && !shared->isVisible())
            shared->show();
        if (const auto shared = notices.lock())
            shared->captured(displayID);
    };
    m_capture->onFailure = [notices](const QString &message) {
        if (const auto shared = notices.lock())
            shared->showFailure(u"Screenshot wasn’t saved"_qs, message);
    };
    m_capture->showPermissionAlert = [notices] {
        if (const auto shared = notices.lock())
            shared->permissionRequired();
    };
}

void GlimpseholdApp::showMenuBarItem()
{
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        m_router->showLibrary(m_router->librarySection());
        return;
    }
    if (m_menuBarItem)
        return;
    m_menuBarItem = new QSystemTrayIcon(ShellIcon::menuBarIcon());
    m_menuBarItem->setToolTip(u"Glimpsehold"_qs);
    m_menuBarItem->setContextMenu(m_menuBarContent->menu());
    // A plain click opens the menu too, as a pull-down menu would.
    connect(m_menuBarItem, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            m_menuBarContent->menu()->popup(QCursor::pos());
    });
    m_menuBarItem->show();
}

} // namespace glimpsehold
