#pragma once

#include "models/FolderPreferences.h"
#include "models/ShortcutPreferences.h"
#include "models/TrayPreferences.h"
#include "persistence/Preferences.h"
#include "platform/settings/UserDefaults.h"

#include <QProcessEnvironment>

#include <memory>
#include <optional>

namespace glimpsehold {

/// How each type of the preference table is stored: the value a stored one
/// stands for (none when it cannot stand for the type), and the form one is
/// stored in (an invalid QVariant, for an absent optional, removes the key).
template <typename T>
std::optional<T> readPreference(const QVariant &stored);
template <typename T>
QVariant storedPreference(const T &value);

template <> std::optional<bool> readPreference<bool>(const QVariant &stored);
template <> std::optional<StrictBool> readPreference<StrictBool>(const QVariant &stored);
template <> std::optional<double> readPreference<double>(const QVariant &stored);
template <> std::optional<QString> readPreference<QString>(const QVariant &stored);
template <> std::optional<std::optional<QString>> readPreference<std::optional<QString>>(const QVariant &stored);
template <> std::optional<QStringList> readPreference<QStringList>(const QVariant &stored);
template <> std::optional<AppearancePreference> readPreference<AppearancePreference>(const QVariant &stored);
template <> std::optional<AppTheme> readPreference<AppTheme>(const QVariant &stored);
template <> std::optional<TrayMode> readPreference<TrayMode>(const QVariant &stored);
template <> std::optional<KeyCombo> readPreference<KeyCombo>(const QVariant &stored);
template <> std::optional<std::optional<QRectF>> readPreference<std::optional<QRectF>>(const QVariant &stored);
template <> std::optional<std::optional<quint32>> readPreference<std::optional<quint32>>(const QVariant &stored);

template <> QVariant storedPreference<bool>(const bool &value);
template <> QVariant storedPreference<StrictBool>(const StrictBool &value);
template <> QVariant storedPreference<double>(const double &value);
template <> QVariant storedPreference<QString>(const QString &value);
template <> QVariant storedPreference<std::optional<QString>>(const std::optional<QString> &value);
template <> QVariant storedPreference<QStringList>(const QStringList &value);
template <> QVariant storedPreference<AppearancePreference>(const AppearancePreference &value);
template <> QVariant storedPreference<AppTheme>(const AppTheme &value);
template <> QVariant storedPreference<TrayMode>(const TrayMode &value);
template <> QVariant storedPreference<KeyCombo>(const KeyCombo &value);
template <> QVariant storedPreference<std::optional<QRectF>>(const std::optional<QRectF> &value);
template <> QVariant storedPreference<std::optional<quint32>>(const std::optional<quint32> &value);

/// The one store of the app's settings, over the table in Preferences.h: it
/// reads when asked and writes when told, keeping nothing of its own. A value
/// that copies share their settings.
class PreferenceStore {
public:
    /// Both scopes in one suite of settings.
    explicit PreferenceStore(std::shared_ptr<UserDefaults> defaults);
    /// `standard` and `dataFolder` must not be null.
    PreferenceStore(std::shared_ptr<UserDefaults> standard, std::shared_ptr<UserDefaults> dataFolder);
    /// The user's standard settings, and the isolated suite for the data
    /// folder's settings while GLIMPSEHOLD_DATA_DIR is set and not empty.
    [[nodiscard]] static PreferenceStore forEnvironment(const QProcessEnvironment &environment);

    template <typename T>
    [[nodiscard]] T value(const Preference<T> &preference) const
    {
        return readPreference<T>(defaults(preference.scope)->object(preference.key)).value_or(preference.fallback);
    }
    template <typename T>
    void setValue(const Preference<T> &preference, const T &value)
    {
        defaults(preference.scope)->set(preference.key, storedPreference<T>(value));
    }

    // Settings read and written together.

    /// Only the first FolderPreferences::maxRecent recent folders are taken.
    [[nodiscard]] FolderPreferences folderPreferences() const;
    /// Writes both keys; no last folder removes its key.
    void setFolderPreferences(const FolderPreferences &preferences);
    /// A stored combination that would swallow ordinary typing (no ⌘ or ⌃, or
    /// a modifier key as the key) reads as the default: it would be grabbed
    /// system-wide.
    [[nodiscard]] ShortcutPreferences shortcutPreferences() const;
    void setShortcutPreferences(const ShortcutPreferences &preferences);
    [[nodiscard]] TrayPreferences trayPreferences() const;
    /// Writes every field, so a caller that changes some fields reads first;
    /// absent values remove their keys, and the keys of older versions go too.
    void setTrayPreferences(const TrayPreferences &preferences);

    [[nodiscard]] const std::shared_ptr<UserDefaults> &defaults(PreferenceScope scope) const;

private:
    std::shared_ptr<UserDefaults> m_standard;
    std::shared_ptr<UserDefaults> m_dataFolder;
};

} // namespace glimpsehold
