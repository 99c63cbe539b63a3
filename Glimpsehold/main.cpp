#include "persistence/ShortcutPreferencesStore.h"
#include "platform/UserDefaults.h"
#include "platform/X11GlobalHotKey.h"
#include "services/ShortcutCenter.h"
#include "services/SystemShortcuts.h"
#include "shell/QuitOnSignals.h"

#include <QApplication>
#include <QVariantMap>

namespace {

// Stands in until the settings backend is wired in: the shortcut starts from
// its defaults each launch.
class VolatileDefaults final : public glimpsehold::UserDefaults {
public:
    QVariant object(const QString &key) const override { return m_values.value(key); }
    void set(const QString &key, const QVariant &value) override { m_values.insert(key, value); }
    void remove(const QString &key) override { m_values.remove(key); }

private:
    QVariantMap m_values;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Glimpsehold"));
    QApplication::setOrganizationDomain(QStringLiteral("local.glimpsehold"));
    // An accessory app: it starts with no window and keeps running without one.
    QApplication::setQuitOnLastWindowClosed(false);
    glimpsehold::QuitOnSignals quitOnSignals;

    VolatileDefaults defaults;
    glimpsehold::ShortcutCenter shortcuts(glimpsehold::ShortcutPreferencesStore(defaults),
                                          std::make_unique<glimpsehold::X11GlobalHotKey>(),
                                          glimpsehold::SystemShortcuts::current);
    return QApplication::exec();
}
