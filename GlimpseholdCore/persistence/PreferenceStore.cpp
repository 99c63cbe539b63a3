/*
 * Turns typed settings into the QVariant forms that UserDefaults holds and back, then gathers
 * related settings into the folder, shortcut and tray structs. A read picks the defaults by the
 * preference's scope, fetches the object under its key and hands it to the readPreference
 * specialization for the type; an empty result makes value() return the table's fallback, so
 * callers never learn that a stored value was unreadable. A write runs the other way through
 * storedPreference. The two specializations for a type have to stay in step, or a saved setting
 * reads back as its fallback. A group is written key by key, not as one unit.
 */
#include "persistence/PreferenceStore.h"

#include "models/ShortcutRules.h"
#include "persistence/KeyComboCoding.h"
#include "persistence/LibraryCodingError.h"
#include "persistence/PreferenceSuite.h"
#include "platform/settings/SettingsUserDefaults.h"

#include <QJsonDocument>

#include <limits>

namespace glimpsehold {

namespace {

// Enums are stored by their raw text. A value that is not text, or text that names no case, gives
// none, so an unknown case falls back like an absent one.
template <typename E>
std::optional<E> readRaw(const QVariant &stored)
{
    const std::optional<QString> text = UserDefaults::asString(stored);
    return text ? fromRaw<E>(*text) : std::nullopt;
}

} // namespace

template <> std::optional<bool> readPreference<bool>(const QVariant &stored)
{
    return UserDefaults::asBoolean(stored);
}

template <> std::optional<StrictBool> readPreference<StrictBool>(const QVariant &stored)
{
    // The type is checked before converting because QVariant::toBool would accept more: the number
    // 1 or the text "yes" would both become true.
    if (stored.typeId() != QMetaType::Bool)
        return std::nullopt;
    return StrictBool{stored.toBool()};
}

template <> std::optional<double> readPreference<double>(const QVariant &stored)
{
    return UserDefaults::asNumber(stored);
}

template <> std::optional<QString> readPreference<QString>(const QVariant &stored)
{
    return UserDefaults::asString(stored);
}

// Two layers of optional: an empty outer one means nothing readable was stored, an empty inner one
// is the value "absent". This reader never returns the second, since absence is stored by having
// no key.
template <> std::optional<std::optional<QString>> readPreference<std::optional<QString>>(const QVariant &stored)
{
    if (const std::optional<QString> text = UserDefaults::asString(stored))
        return std::optional<QString>(*text);
    return std::nullopt;
}

template <> std::optional<QStringList> readPreference<QStringList>(const QVariant &stored)
{
    return UserDefaults::asStringList(stored);
}

template <> std::optional<AppearancePreference> readPreference<AppearancePreference>(const QVariant &stored)
{
    return readRaw<AppearancePreference>(stored);
}

template <> std::optional<AppTheme> readPreference<AppTheme>(const QVariant &stored)
{
    return readRaw<AppTheme>(stored);
}

template <> std::optional<TrayMode> readPreference<TrayMode>(const QVariant &stored)
{
    return readRaw<TrayMode>(stored);
}

template <> std::optional<KeyCombo> readPreference<KeyCombo>(const QVariant &stored)
{
    // Both bytes and text are accepted as the JSON source; storedPreference itself writes bytes.
    // Other types are turned away before any parsing.
    QByteArray data;
    if (stored.typeId() == QMetaType::QByteArray)
        data = stored.toByteArray();
    else if (stored.typeId() == QMetaType::QString)
        data = stored.toString().toUtf8();
    else
        return std::nullopt;
    // Malformed JSON gives a null document, which is not an object, so a syntax error and a JSON
    // array leave by the same check.
    const QJsonDocument document = QJsonDocument::fromJson(data);
    if (!document.isObject())
        return std::nullopt;
    // Valid JSON can still lack what a KeyCombo needs. The exception stops here, because readers
    // of settings expect none rather than a throw.
    try {
        return fromJson<KeyCombo>(document.object());
    } catch (const LibraryCodingError &) {
        return std::nullopt;
    }
}

template <> std::optional<std::optional<QRectF>> readPreference<std::optional<QRectF>>(const QVariant &stored)
{
    const std::optional<QVariantList> items = UserDefaults::asList(stored);
    // The count must be exactly four, which also keeps the loop within both the list and the
    // array. One item that is no number rejects the whole frame; a partly read frame is never
    // returned.
    if (!items || items->size() != 4)
        return std::nullopt;
    double numbers[4];
    for (int index = 0; index < 4; ++index) {
        const std::optional<double> number = UserDefaults::asNumber(items->at(index));
        if (!number)
            return std::nullopt;
        numbers[index] = *number;
    }
    return std::optional<QRectF>(QRectF(numbers[0], numbers[1], numbers[2], numbers[3]));
}

template <> std::optional<std::optional<quint32>> readPreference<std::optional<quint32>>(const QVariant &stored)
{
    const std::optional<qint64> number = UserDefaults::asInteger(stored);
    // The range is tested on the 64-bit number, before narrowing. Without it -1 would wrap to
    // 4294967295 and 4294967296 would become 0, each passing for a real display number.
    if (!number || *number < 0 || *number > std::numeric_limits<quint32>::max())
        return std::nullopt;
    return std::optional<quint32>(quint32(*number));
}

template <> QVariant storedPreference<bool>(const bool &value)
{
    return value;
}

template <> QVariant storedPreference<StrictBool>(const StrictBool &value)
{
    return value.isOn;
}

template <> QVariant storedPreference<double>(const double &value)
{
    return value;
}

template <> QVariant storedPreference<QString>(const QString &value)
{
    return value;
}

template <> QVariant storedPreference<std::optional<QString>>(const std::optional<QString> &value)
{
    // Only a missing value gives the invalid QVariant that removes the key. An empty string is
    // still a value and stays stored.
    return value ? QVariant(*value) : QVariant();
}

template <> QVariant storedPreference<QStringList>(const QStringList &value)
{
    return value;
}

template <> QVariant storedPreference<AppearancePreference>(const AppearancePreference &value)
{
    // The raw text is stored rather than the enumerator's number, so reordering the enum does not
    // change what saved settings mean.
    return rawValue(value);
}

template <> QVariant storedPreference<AppTheme>(const AppTheme &value)
{
    return rawValue(value);
}

template <> QVariant storedPreference<TrayMode>(const TrayMode &value)
{
    return rawValue(value);
}

template <> QVariant storedPreference<KeyCombo>(const KeyCombo &value)
{
    // The result is a QByteArray, one of the two forms the KeyCombo reader accepts.
    return QJsonDocument(toJson(value)).toJson(QJsonDocument::Compact);
}

template <> QVariant storedPreference<std::optional<QRectF>>(const std::optional<QRectF> &value)
{
    if (!value)
        return {};
    // Smallest x and y first, so a frame with a negative size is stored standardized.
    const QRectF frame = value->normalized();
    // The order must match the reader, which takes the numbers by position. A frame with x 100 and
    // width -40 is stored as x 60 and width 40.
    return QVariantList{frame.x(), frame.y(), frame.width(), frame.height()};
}

template <> QVariant storedPreference<std::optional<quint32>>(const std::optional<quint32> &value)
{
    return value ? QVariant(*value) : QVariant();
}

// Both scopes point at the same object, so a key written in one scope is visible in the other.
PreferenceStore::PreferenceStore(std::shared_ptr<UserDefaults> defaults) : PreferenceStore(defaults, defaults) {}

PreferenceStore::PreferenceStore(std::shared_ptr<UserDefaults> standard, std::shared_ptr<UserDefaults> dataFolder)
    : m_standard(std::move(standard)), m_dataFolder(std::move(dataFolder))
{
    // The members are tested, not the parameters, which have been moved from by now.
    Q_ASSERT(m_standard && m_dataFolder);
}

PreferenceStore PreferenceStore::forEnvironment(const QProcessEnvironment &environment)
{
    return PreferenceStore(SettingsUserDefaults::standard(), PreferenceSuite::forEnvironment(environment));
}

// Returns a reference to a member, so it must not outlive this store; copy the pointer to keep the
// defaults longer.
const std::shared_ptr<UserDefaults> &PreferenceStore::defaults(PreferenceScope scope) const
{
    switch (scope) {
    case PreferenceScope::standard:
        return m_standard;
    case PreferenceScope::dataFolder:
        return m_dataFolder;
    }
    return m_standard;
}

FolderPreferences PreferenceStore::folderPreferences() const
{
    FolderPreferences preferences;
    preferences.lastDestinationPath = value(Preferences::lastDestinationPath);
    preferences.recentFolderPaths = value(Preferences::recentDestinationPaths);
    // The size is tested first because resize would pad a shorter list with empty paths. Cutting
    // from the end drops the oldest folders, as the list runs from the most recent.
    if (preferences.recentFolderPaths.size() > FolderPreferences::maxRecent)
        preferences.recentFolderPaths.resize(FolderPreferences::maxRecent);
    return preferences;
}

void PreferenceStore::setFolderPreferences(const FolderPreferences &preferences)
{
    setValue(Preferences::lastDestinationPath, preferences.lastDestinationPath);
    // The list is written at its full length; the limit is applied when reading.
    setValue(Preferences::recentDestinationPaths, preferences.recentFolderPaths);
}

ShortcutPreferences PreferenceStore::shortcutPreferences() const
{
    ShortcutPreferences preferences;
    const KeyCombo combo = value(Preferences::captureShortcut);
    // A combination with a typing problem is skipped, leaving the one ShortcutPreferences was
    // built with. The switch is read regardless, so a rejected combination does not turn the
    // shortcut off.
    if (!ShortcutRules::typingProblem(combo))
        preferences.combo = combo;
    preferences.isEnabled = value(Preferences::captureShortcutEnabled).isOn;
    return preferences;
}

void PreferenceStore::setShortcutPreferences(const ShortcutPreferences &preferences)
{
    setValue(Preferences::captureShortcut, preferences.combo);
    setValue(Preferences::captureShortcutEnabled, StrictBool{preferences.isEnabled});
}

TrayPreferences PreferenceStore::trayPreferences() const
{
    // Each field falls back by itself: an unreadable frame does not disturb the mode or the
    // display.
    TrayPreferences preferences;
    preferences.frame = value(Preferences::trayFrame);
    preferences.isCollapsed = value(Preferences::trayCollapsed);
    preferences.isVisible = value(Preferences::trayVisible);
    preferences.isEnabled = value(Preferences::trayEnabled);
    preferences.mode = value(Preferences::trayPresentationMode);
    preferences.preferredDisplayID = value(Preferences::trayPreferredDisplayID);
    preferences.preferredDisplayUUID = value(Preferences::trayPreferredDisplayUUID);
    return preferences;
}

void PreferenceStore::setTrayPreferences(const TrayPreferences &preferences)
{
    // The retired keys are bare names without a scope, so the scope of a current tray setting is
    // borrowed to find the defaults they lie in.
    for (const QString &key : Preferences::retiredTrayKeys)
        defaults(Preferences::trayEnabled.scope)->remove(key);
    setValue(Preferences::trayFrame, preferences.frame);
    setValue(Preferences::trayCollapsed, preferences.isCollapsed);
    setValue(Preferences::trayVisible, preferences.isVisible);
    setValue(Preferences::trayEnabled, preferences.isEnabled);
    setValue(Preferences::trayPresentationMode, preferences.mode);
    setValue(Preferences::trayPreferredDisplayUUID, preferences.preferredDisplayUUID);
    setValue(Preferences::trayPreferredDisplayID, preferences.preferredDisplayID);
}

} // namespace glimpsehold
