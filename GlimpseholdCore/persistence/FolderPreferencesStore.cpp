/*
 * Loads and saves the last destination and the recent folders under two separate keys. The recent
 * list is cut to its limit on loading only; save writes it as given.
 */
#include "persistence/FolderPreferencesStore.h"

#include "persistence/PreferenceSuite.h"

namespace glimpsehold {

namespace {
const QString lastDestinationKey = u"lastDestinationPath"_qs;
const QString recentDestinationsKey = u"recentDestinationPaths"_qs;
} // namespace

FolderPreferencesStore FolderPreferencesStore::forCurrentEnvironment(const QProcessEnvironment &environment)
{
    return FolderPreferencesStore(PreferenceSuite::forEnvironment(environment));
}

FolderPreferences FolderPreferencesStore::load() const
{
    FolderPreferences preferences;
    preferences.lastDestinationPath = stored().string(lastDestinationKey);
    preferences.recentFolderPaths = stored().stringList(recentDestinationsKey).value_or(QStringList());
    // The size test matters because resize would also lengthen a shorter list. Cutting keeps the
    // front entries and leaves the stored list unchanged.
    if (preferences.recentFolderPaths.size() > FolderPreferences::maxRecent)
        preferences.recentFolderPaths.resize(FolderPreferences::maxRecent);
    return preferences;
}

void FolderPreferencesStore::save(const FolderPreferences &preferences)
{
    // An unset destination must remove its key, or the next load would bring back the earlier
    // path.
    if (preferences.lastDestinationPath)
        stored().set(lastDestinationKey, *preferences.lastDestinationPath);
    else
        stored().remove(lastDestinationKey);
    stored().set(recentDestinationsKey, preferences.recentFolderPaths);
}

} // namespace glimpsehold
