#pragma once

#include "models/FolderPreferences.h"
#include "persistence/PreferenceStore.h"

#include <QProcessEnvironment>

namespace glimpsehold {

/// The save folders, under "lastDestinationPath" and "recentDestinationPaths".
class FolderPreferencesStore : public PreferenceStore {
public:
    using PreferenceStore::PreferenceStore;
    /// Over the isolated suite when the data folder is set apart.
    [[nodiscard]] static FolderPreferencesStore forCurrentEnvironment(const QProcessEnvironment &environment);

    /// What is stored; a value of the wrong kind reads as none or an empty
    /// list, and only the first maxRecent recent folders are taken.
    [[nodiscard]] FolderPreferences load() const;
    /// Writes both keys; no last folder removes its key.
    void save(const FolderPreferences &preferences);
};

} // namespace glimpsehold
