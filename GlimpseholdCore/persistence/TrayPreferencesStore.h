#pragma once

#include "models/TrayPreferences.h"
#include "persistence/PreferenceStore.h"

#include <QProcessEnvironment>

namespace glimpsehold {

/// The tray's frame, flags, mode and display, under the "tray…" keys.
class TrayPreferencesStore : public PreferenceStore {
public:
    using PreferenceStore::PreferenceStore;
    /// Over the isolated suite when the data folder is set apart.
    [[nodiscard]] static TrayPreferencesStore forCurrentEnvironment(const QProcessEnvironment &environment);

    /// Each absent or unreadable value loads as its default (see TrayPreferences).
    [[nodiscard]] TrayPreferences load() const;
    /// Writes every field, so a caller that changes some fields loads first.
    /// Absent values remove their keys; the keys of older versions go too.
    void save(const TrayPreferences &preferences);
};

} // namespace glimpsehold
