#include "shell/ApplicationMain.h"

#include "persistence/LibraryDirectory.h"
#include "persistence/LibraryStore.h"
#include "services/app/WorkPools.h"
#include "shell/GlimpseholdApp.h"
#include "shell/QuitAtOnce.h"
#include "shell/QuitOnSignals.h"
#include "shell/ShellIcon.h"
#include "shell/SingleInstance.h"

#include <QApplication>
#include <QProcessEnvironment>

#include <cstdio>
#include <cstdlib>

namespace glimpsehold {

void configureApplication()
{
    // The class of every window (WM_CLASS) is the application's name: the
    // desktop entry's StartupWMClass matches it.
    QApplication::setApplicationName(u"Glimpsehold"_qs);
    QApplication::setOrganizationDomain(u"local.glimpsehold"_qs);
    QApplication::setDesktopFileName(u"local.glimpsehold.Glimpsehold"_qs);
    QApplication::setWindowIcon(ShellIcon::applicationIcon());
    // An accessory app: it starts with no window and keeps running without one.
    QApplication::setQuitOnLastWindowClosed(false);
}

int runGlimpsehold(int argc, char *argv[], const std::function<void(GlimpseholdApp &)> &started)
{
    QApplication application(argc, argv);
    configureApplication();

    SingleInstance instance(SingleInstance::defaultFolder());
    switch (instance.claimOrReopen()) {
    case SingleInstance::Claim::claimed:
        break;
    case SingleInstance::Claim::reopened:
        return 0;
    case SingleInstance::Claim::unanswered:
        qCritical("Glimpsehold is already running but didn’t answer. Quit it and try again.");
        return 1;
    }
    // Only the instance that runs reads the library: a second launch hands
    // over and leaves without reading it. The document is read and decoded
    // while the settings are read and the application object is built, and
    // is ready before the load asks for it (measured: docs/shell.md).
    std::shared_ptr<LibraryPreread> preread =
        LibraryPreread::start(LibraryDirectory::defaultDirectory(QProcessEnvironment::systemEnvironment()));
    QuitOnSignals quitOnSignals;
    QuitAtOnce quitAtOnce;
    // The session's end arrives as the session manager's "die" (Qt quits the
    // loop) or as SIGTERM: both leave through aboutToQuit. A logout the user
    // may still cancel (commitDataRequest) must not quit.

    ShellParts parts = ShellParts::standard();
    parts.libraryPreread = std::move(preread);
    GlimpseholdApp app(std::move(parts));
    QObject::connect(&instance, &SingleInstance::reopenRequested, &app, &GlimpseholdApp::reopened);
    app.showMenuBarItem();
    app.launched(); // what it starts waits for the event loop
    if (started)
        started(app);
    const int code = QApplication::exec();
    // The event loop has ended, so no result can come back any more: work
    // that waits is skipped, and what runs gets a bounded time to end,
    // before the objects it reads are destroyed.
    if (!WorkPools::stopAll(QDeadlineTimer(WorkPools::quitBound)))
        qWarning("Some background work was still running when Glimpsehold quit.");
    return code;
}

int leaveAfterRun(int code)
{
    // What such a worker writes goes to a hidden temporary file first,
    // which the next launch clears.
    if (!WorkPools::areIdle()) {
        std::fflush(nullptr);
        std::_Exit(code);
    }
    return code;
}

} // namespace glimpsehold
