#pragma once

#include "persistence/PreferenceStore.h"

#include <QProcessEnvironment>

namespace glimpsehold {

/// Whether deleting a saved file in the file manager removes its record, under
/// "syncDeletionsWithFinder".
class FinderSyncPreferenceStore : public PreferenceStore {
public:
    using PreferenceStore::PreferenceStore;
    /// Over the isolated suite when the data folder is set apart.
    [[nodiscard]] static FinderSyncPreferenceStore forCurrentEnvironment(const QProcessEnvironment &environment);

    /// On unless a value that reads as a bool says otherwise.
    [[nodiscard]] bool isEnabled() const;
    void setEnabled(bool enabled);
};

} // namespace glimpsehold
