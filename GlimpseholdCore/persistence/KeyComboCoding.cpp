/*
 * Stores a key combination as a JSON object with two numbers and reads it back, putting both
 * members through one strict check so that a damaged value throws instead of being cut to fit.
 */
#include "persistence/KeyComboCoding.h"

#include "persistence/LibraryCodingError.h"

#include <QJsonValue>

namespace glimpsehold {

namespace {

quint32 unsignedMember(const QJsonObject &json, const QString &key)
{
    const QJsonValue value = json.value(key);
    if (value.isUndefined())
        throw LibraryCodingError(key, u"is missing."_qs);
    const double number = value.toDouble(-1);
    // The range test comes before the cast because converting an out-of-range double to an integer
    // is undefined. A fraction fails the last test: 1.5 casts to 1, which differs.
    if (!value.isDouble() || number < 0 || number > 4294967295.0 || number != static_cast<quint64>(number))
        throw LibraryCodingError(key, u"is not an unsigned 32-bit integer."_qs);
    return static_cast<quint32>(number);
}

} // namespace

QJsonObject toJson(const KeyCombo &combo)
{
    return {{u"keyCode"_qs, static_cast<qint64>(combo.keyCode)},
            {u"modifiers"_qs, static_cast<qint64>(combo.modifiers.rawValue)}};
}

template <> KeyCombo fromJson<KeyCombo>(const QJsonObject &json)
{
    return {unsignedMember(json, u"keyCode"_qs), KeyCombo::Modifiers(unsignedMember(json, u"modifiers"_qs))};
}

} // namespace glimpsehold
