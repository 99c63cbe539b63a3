#include "shell/GlimpseholdApp.h"

#include "looks/AppearanceController.h"
#include "looks/GlimpseholdThemeModifier.h"
#include "shared/NoticePlace.h"
#include "persistence/LibraryDirectory.h"
#include "platform/time/Clock.h"
#include "services/app/AppRouter.h"
#include "services/library/FinderReconciliation.h"
#include "services/library/LibraryModel.h"
#include "services/naming/NamingCoordinator.h"
#include "services/shortcut/ShortcutCenter.h"
#include "services/text/TextRecognitionCoordinator.h"
#include "shell/AfterFirstPaint.h"
#include "shared/CapturePlace.h"
#include "shared/FolderFinderPlace.h"
#include "shell/ImportProgressView.h"
#include "shell/LibraryAlerts.h"
#include "library/LibraryAppWindow.h"
#include "shell/LibraryCommands.h"
#include "library/LibraryWindowController.h"
#include "shell/MenuBarContent.h"
#include "shell/ShellIcon.h"
#include "shared/TrayPlace.h"

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QSystemTrayIcon>

namespace glimpsehold {

GlimpseholdApp::GlimpseholdApp(ShellParts parts, QObject *parent)
    : QObject(parent), m_parts(std::move(parts)), m_context(m_parts.makeContext())
{
    AppContext &context = m_context;
    buildLibrary();

    context.capture = m_parts.makeCapture(context);
    context.naming = m_parts.makeNaming(context);
    context.router = std::make_shared<AppRouter>();
    connect(context.router.get(), &AppRouter::activationRequested, this, [this] {
        // X11 has no "activate the application": bring our window forward.
        if (QWidget *window = m_libraryWindow ? m_libraryWindow->window() : nullptr) {
            window->raise();
            window->activateWindow();
        }
    });

    // Copies dragged out by an earlier run never survive a launch.
    context.dragStaging.purge();
    context.tray = m_parts.makeTray(context);

    context.textRecognition = m_parts.makeTextRecognition(context);
    // While text is read the capture keeps nothing for the next one.
    connect(context.textRecognition.get(), &TextRecognitionCoordinator::pendingCountChanged, context.capture.get(),
            [capture = context.capture.get(), text = context.textRecognition.get()] {
                capture->setReadingText(text->pendingCount() > 0);
            });
    // Following the saved files (a look at each, a watch on each folder) and
    // reading the text index of a large library can wait until the launch has
    // shown itself: one wait for both. Starting prunes the index to the
    // records: a library that was not opened has none.
    AfterFirstPaint::run(this, [library = context.library, reconciliation = context.finderReconciliation,
                                textRecognition = context.textRecognition] {
        reconciliation->launched();
        library->startWatchingFinder();
        if (library->canWrite())
            textRecognition->start();
    });

    context.appearance = m_parts.makeAppearance(context);
    // Queued on the app object, so an app that goes before the event loop
    // turns takes the call with it.
    QMetaObject::invokeMethod(this, [this] { m_context.appearance->apply(); }, Qt::QueuedConnection);

    // The toggle's connection is the folder finder's only owner.
    connect(context.router.get(), &AppRouter::folderFinderToggleRequested, this,
            [finder = m_parts.makeFolderFinder(context)] {
                if (finder->isShowing())
                    finder->dismiss();
                else
                    finder->show();
            });

    context.shortcuts = m_parts.makeShortcuts(context);
    connect(context.shortcuts.get(), &ShortcutCenter::triggered, this,
            [capture = std::weak_ptr(context.capture), shortcuts = std::weak_ptr(context.shortcuts),
             beep = m_parts.beep] {
                const auto coordinator = capture.lock();
                if (!coordinator)
                    return;
                std::optional<QString> shortcut;
                if (const auto centre = shortcuts.lock())
                    shortcut = centre->combo().label();
                coordinator->showChooserUnlessCapturing(shortcut, beep);
            });

    m_commands = std::make_unique<LibraryCommands>(*context.library, *context.capture, *context.router,
                                                   *context.appearance);
    if (m_parts.openSettings) {
        connect(context.router.get(), &AppRouter::settingsRequested, this, [this] { m_parts.openSettings(m_context); });
        m_commands->openSettings = [router = context.router.get()] { router->openSettings(); };
    }
    m_commands->closeWindow = [this] {
        if (QWidget *window = m_libraryWindow->window())
            window->close();
    };
    m_libraryWindow = std::make_unique<LibraryWindowController>(
        [this] {
            QWidget *content = m_parts.makeLibraryContent(m_context);
            GlimpseholdThemeModifier::apply(content);
            return content;
        },
        [router = std::weak_ptr(context.router)] {
            if (const auto shared = router.lock())
                shared->toggleFolderFinder();
        },
        [commands = m_commands.get()](QMenuBar *bar) { commands->fill(bar); }, context.standardDefaults);
    connect(context.router.get(), &AppRouter::libraryWindowRequested, m_libraryWindow.get(),
            &LibraryWindowController::open);

    m_startupNotice = m_parts.makeNotices(context);
    connectCapture();
    // The notice hangs from the tray: it goes when the tray opens or moves.
    const auto dismissNotice = [notices = std::weak_ptr(m_startupNotice)] {
        if (const auto shared = notices.lock())
            shared->dismiss();
    };
    connect(context.tray.get(), &TrayPlace::expanded, this, dismissNotice);
    connect(context.tray.get(), &TrayPlace::modeChanged, this, dismissNotice);

    m_menuBarContent = std::make_unique<MenuBarContent>(*context.tray, [] { QCoreApplication::quit(); });
    loadLibrary();
}

GlimpseholdApp::~GlimpseholdApp() = default;

bool GlimpseholdApp::opensWindowAtLaunch()
{
    return !QSystemTrayIcon::isSystemTrayAvailable();
}

void GlimpseholdApp::buildLibrary()
{
    const QProcessEnvironment environment = m_context.environment();
    auto library = std::make_shared<LibraryModel>(m_parts.trasher, LibraryDirectory::defaultDirectory(environment),
                                                  m_context.preferences());
    m_context.library = library;
    m_context.finderReconciliation = std::make_shared<FinderReconciliation>(
        [library = std::weak_ptr(library)] {
            if (const auto shared = library.lock())
                shared->reconcileWithFinder();
        },
        Clock::shared());
    // Quitting ends the undo window, so staged copies reach the Trash.
    library->finalizePendingRemovalOnQuit(*qApp);
    // The first to hear of a removal, before any view that shows the selection.
    connect(library.get(), &LibraryModel::recordsRemoved, this, [this](const QList<QUuid> &ids) {
        const auto &router = m_context.router;
        if (router && router->selectedRecordID() && ids.contains(*router->selectedRecordID()))
            router->setSelectedRecordID(std::nullopt);
    });
}

void GlimpseholdApp::loadLibrary()
{
    // Every part is built before the records are read, and follows them as
    // they change: the building goes on while the preread's thread decodes
    // the document (at 10,000 records the window waited for that, then was
    // built). The window too, when the launch opens it.
    if (opensWindowAtLaunch())
        m_libraryWindow->prepare();
    LibraryModel &library = *m_context.library;
    // A look at every file of a large library waits for the reconciliation
    // after the first paint, which starts with one.
    library.load(LibraryModel::FileCheck::atReconcile, std::exchange(m_parts.libraryPreread, nullptr));
    presentSettingsNotices(library);
    // What the load found (a library that cannot be opened, repairs) is shown, not only kept.
    m_libraryAlerts = std::make_unique<LibraryAlerts>(library);
    m_importProgress = std::make_unique<ImportProgressView>(library);
}

void GlimpseholdApp::presentSettingsNotices(LibraryModel &library)
{
    // A damaged settings file was set aside as it was read: said once, in the
    // one alert of the launch, after what the library found.
    QStringList notices;
    for (const std::shared_ptr<UserDefaults> &defaults : {m_context.standardDefaults, m_context.dataFolderDefaults}) {
        if (const std::optional<QString> notice = defaults ? defaults->takeReadNotice() : std::nullopt)
            notices << *notice;
    }
    if (notices.isEmpty())
        return;
    if (const std::optional<PresentableError> &shown = library.presentedError())
        library.setPresentedError(PresentableError(shown->title, shown->message + u"\n\n"_qs + notices.join(u"\n\n"_qs)));
    else
        library.setPresentedError(PresentableError(u"Settings Notice"_qs, notices.join(u"\n\n"_qs), false));
}

void GlimpseholdApp::connectCapture()
{
    // Weakly held: the capture place may outlive the tray and the notices as
    // the app's members go in reverse order.
    const std::weak_ptr<NoticePlace> notices = m_startupNotice;
    CapturePlace *capture = m_context.capture.get();
    connect(capture, &CapturePlace::captured, this,
            [tray = std::weak_ptr(m_context.tray), notices](const ScreenshotRecord &,
                                                            std::optional<std::uint32_t> displayID) {
                if (const auto shared = tray.lock(); shared && shared->isEnabled() && !shared->isVisible())
                    shared->show();
                if (const auto shared = notices.lock())
                    shared->captured(displayID);
            });
    connect(capture, &CapturePlace::failed, this, [notices](const QString &message) {
        if (const auto shared = notices.lock())
            shared->showFailure(u"Screenshot wasn’t saved"_qs, message);
    });
    connect(capture, &CapturePlace::permissionNeeded, this, [notices] {
        if (const auto shared = notices.lock())
            shared->permissionRequired();
    });
}

void GlimpseholdApp::launched()
{
    // On the app object: an app gone before the loop turns takes the call,
    // and nothing keeps the tray or the notices alive past it.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_context.tray->activateAtLaunch();
            m_startupNotice->showStartup();
        },
        Qt::QueuedConnection);
}

void GlimpseholdApp::reopened()
{
    m_startupNotice->dismiss();
    m_context.router->showLibrary(m_context.router->librarySection());
}

void GlimpseholdApp::showMenuBarItem()
{
    // Without a tray there is no way in but the window.
    if (opensWindowAtLaunch())
        m_context.router->showLibrary(m_context.router->librarySection());
    if (m_menuBarItem)
        return;
    // Made even without a tray: Qt docks it when one starts later (at login
    // the tray often starts after the app).
    m_menuBarItem = std::make_unique<QSystemTrayIcon>(ShellIcon::menuBarIcon());
    m_menuBarItem->setToolTip(u"Glimpsehold"_qs);
    m_menuBarItem->setContextMenu(m_menuBarContent->menu());
    // A plain click opens the menu too, as a pull-down menu would.
    connect(m_menuBarItem.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            m_menuBarContent->menu()->popup(QCursor::pos());
    });
    m_menuBarItem->show();
}

} // namespace glimpsehold
