#include "persistence/ShortcutPreferencesStore.h"
#include "platform/SettingsUserDefaults.h"
#include "platform/X11GlobalHotKey.h"
#include "services/ShortcutCenter.h"
#include "services/SystemShortcuts.h"
#include "shell/QuitOnSignals.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Glimpsehold"));
    QApplication::setOrganizationDomain(QStringLiteral("local.glimpsehold"));
    // An accessory app: it starts with no window and keeps running without one.
    QApplication::setQuitOnLastWindowClosed(false);
    glimpsehold::QuitOnSignals quitOnSignals;

    glimpsehold::ShortcutCenter shortcuts(glimpsehold::ShortcutPreferencesStore(glimpsehold::SettingsUserDefaults::standard()),
                                          std::make_unique<glimpsehold::X11GlobalHotKey>(),
                                          glimpsehold::SystemShortcuts::current);
    return QApplication::exec();
}
