#pragma once

#include "models/AppTheme.h"
#include "persistence/PreferenceStore.h"

namespace glimpsehold {

/// The chosen colour theme, under "colorTheme". Always over the standard
/// defaults: it does not follow the data folder.
class ThemePreferenceStore : public PreferenceStore {
public:
    using PreferenceStore::PreferenceStore;

    /// `native` unless the stored text is a theme's raw value.
    [[nodiscard]] AppTheme value() const;
    /// Stores the raw value, "native" included.
    void setValue(AppTheme theme);
};

} // namespace glimpsehold
