#include "persistence/PreferenceSuite.h"

#include "platform/settings/SettingsUserDefaults.h"

namespace glimpsehold::PreferenceSuite {

bool isIsolated(const QProcessEnvironment &environment)
{
    return !environment.value(dataFolderVariable).isEmpty();
}

std::shared_ptr<UserDefaults> forEnvironment(const QProcessEnvironment &environment)
{
    // A suite is a file of its own, made on its first write: opening one is never refused.
    if (isIsolated(environment))
        return SettingsUserDefaults::suite(isolatedSuiteName);
    return SettingsUserDefaults::standard();
}

} // namespace glimpsehold::PreferenceSuite
