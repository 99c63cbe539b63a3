#include "persistence/ShortcutPreferencesStore.h"

#include "platform/UserDefaults.h"
#include "services/ShortcutRules.h"

#include <QJsonDocument>

#include <stdexcept>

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
    if (!document.isObject())
        return std::nullopt;
    try {
        return fromJson<KeyCombo>(document.object());
    } catch (const std::invalid_argument &) {
        return std::nullopt;
    }
}

} // namespace

ShortcutPreferences ShortcutPreferencesStore::load() const
{
    ShortcutPreferences preferences;
    const auto stored = decodedCombo(m_defaults->object(comboKey));
    if (stored && !ShortcutRules::typingProblem(*stored))
        preferences.combo = *stored;
    const QVariant enabled = m_defaults->object(enabledKey);
    if (enabled.typeId() == QMetaType::Bool)
        preferences.isEnabled = enabled.toBool();
    return preferences;
}

void ShortcutPreferencesStore::save(const ShortcutPreferences &preferences)
{
    m_defaults->set(comboKey, QJsonDocument(toJson(preferences.combo)).toJson(QJsonDocument::Compact));
    m_defaults->set(enabledKey, preferences.isEnabled);
}

} // namespace glimpsehold
