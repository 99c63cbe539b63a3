#pragma once

#include "models/AppearancePreference.h"
#include "persistence/PreferenceStore.h"

namespace glimpsehold {

/// The chosen appearance, under "appearance". Always over the standard
/// defaults: it does not follow the data folder.
class AppearancePreferenceStore : public PreferenceStore {
public:
    using PreferenceStore::PreferenceStore;

    /// `system` unless the stored text is a preference's raw value.
    [[nodiscard]] AppearancePreference value() const;
    void setValue(AppearancePreference preference);
};

} // namespace glimpsehold
