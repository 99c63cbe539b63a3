#pragma once

#include "persistence/PreferenceStore.h"

#include <QProcessEnvironment>

namespace glimpsehold {

/// Whether screenshots' text is recognised, under "recognizeText".
class TextRecognitionPreferencesStore : public PreferenceStore {
public:
    using PreferenceStore::PreferenceStore;
    /// Over the isolated suite when the data folder is set apart.
    [[nodiscard]] static TextRecognitionPreferencesStore forCurrentEnvironment(const QProcessEnvironment &environment);

    /// On unless a value that reads as a bool says otherwise.
    [[nodiscard]] bool isEnabled() const;
    void setEnabled(bool enabled);
};

} // namespace glimpsehold
