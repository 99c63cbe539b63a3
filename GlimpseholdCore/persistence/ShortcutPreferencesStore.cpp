/*
 * Loads and saves the capture shortcut's combination and its switch under two separate keys.
 * Loading starts from a default ShortcutPreferences and overwrites a field only when its stored
 * value passes every check, so one bad value leaves the other intact and no error reaches the
 * caller. Saving writes the combination as compact JSON bytes, a form the decoder accepts.
 */
#include "persistence/ShortcutPreferencesStore.h"

#include "persistence/KeyComboCoding.h"
#include "persistence/LibraryCodingError.h"
#include "services/shortcut/ShortcutRules.h"

#include <QJsonDocument>

namespace glimpsehold {

namespace {

const QString comboKey = u"captureShortcut"_qs;
const QString enabledKey = u"captureShortcutEnabled"_qs;

std::optional<KeyCombo> decodedCombo(const QVariant &stored)
{
    QByteArray data;
    if (stored.typeId() == QMetaType::QByteArray)
        data = stored.toByteArray();
    else if (stored.typeId() == QMetaType::QString)
        data = stored.toString().toUtf8();
    else
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(data);
    // Text that does not parse gives a null document and ends here too.
    if (!document.isObject())
        return std::nullopt;
    try {
        return fromJson<KeyCombo>(document.object());
    } catch (const LibraryCodingError &) {
        return std::nullopt;
    }
}

} // namespace

ShortcutPreferences ShortcutPreferencesStore::load() const
{
    ShortcutPreferences preferences;
    const auto storedCombo = decodedCombo(stored().object(comboKey));
    if (storedCombo && !ShortcutRules::typingProblem(*storedCombo))
        preferences.combo = *storedCombo;
    const QVariant enabled = stored().object(enabledKey);
    // Only a real bool counts; toBool alone would also convert numbers and text.
    if (enabled.typeId() == QMetaType::Bool)
        preferences.isEnabled = enabled.toBool();
    return preferences;
}

void ShortcutPreferencesStore::save(const ShortcutPreferences &preferences)
{
    stored().set(comboKey, QJsonDocument(toJson(preferences.combo)).toJson(QJsonDocument::Compact));
    stored().set(enabledKey, preferences.isEnabled);
}

} // namespace glimpsehold
