/*
 * Turns stored values into typed answers and new values into the form they are stored in. A write
 * goes through set(), which converts the value and hands it to the backend's store() or remove();
 * a typed read fetches the value with object() and passes it to the matching static reading. Those
 * readings keep no state and look at the QVariant's type id first, since Qt's own conversions
 * would also accept values of other types.
 */
#include "platform/settings/UserDefaults.h"

#include "platform/settings/DefaultsJson.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace glimpsehold {

namespace {

bool isNumberType(int typeId)
{
    return DefaultsJson::isWholeNumberType(typeId) || DefaultsJson::isFractionalNumberType(typeId);
}

std::optional<bool> booleanFromText(const QString &text)
{
    // " Yes " reads as true; a text that is none of the six words, such as "on" or an empty one,
    // is none and not false.
    const QString word = text.trimmed().toLower();
    if (word == u"true" || word == u"yes" || word == u"1")
        return true;
    if (word == u"false" || word == u"no" || word == u"0")
        return false;
    return std::nullopt;
}

bool allTexts(const QVariantList &items)
{
    // An empty list passes, so asStringList() answers an empty list for it and not none.
    return std::all_of(items.cbegin(), items.cend(),
                       [](const QVariant &item) { return item.typeId() == QMetaType::QString; });
}

} // namespace

std::optional<QString> UserDefaults::asString(const QVariant &value)
{
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

std::optional<bool> UserDefaults::asBoolean(const QVariant &value)
{
    const int type = value.typeId();
    if (type == QMetaType::Bool)
        return value.toBool();
    if (isNumberType(type))
        return value.toDouble() != 0;
    if (type == QMetaType::QString)
        return booleanFromText(value.toString());
    return std::nullopt;
}

std::optional<qint64> UserDefaults::asInteger(const QVariant &value)
{
    const int type = value.typeId();
    if (type == QMetaType::ULongLong || type == QMetaType::ULong) {
        // Compared before the cast: 9223372036854775808 would otherwise come out as a negative
        // qint64.
        const qulonglong unsignedValue = value.toULongLong();
        if (unsignedValue > qulonglong(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(unsignedValue);
    }
    if (DefaultsJson::isWholeNumberType(type))
        return value.toLongLong();
    if (DefaultsJson::isFractionalNumberType(type)) {
        // 2^63 is exactly representable; anything at or beyond it is no qint64.
        const double fractional = value.toDouble();
        constexpr double limit = 9223372036854775808.0;
        // 3.0 reads as 3, while 3.5, NaN and the infinities are none. The lower bound itself is
        // let through, as -2^63 is the smallest qint64. The cast below is undefined for a value
        // out of range, so this test must come first.
        if (!std::isfinite(fractional) || std::trunc(fractional) != fractional
            || fractional >= limit || fractional < -limit)
            return std::nullopt;
        return qint64(fractional);
    }
    return std::nullopt;
}

std::optional<double> UserDefaults::asNumber(const QVariant &value)
{
    if (!isNumberType(value.typeId()))
        return std::nullopt;
    // A whole number beyond 2^53 may be rounded: 9007199254740993 reads as 9007199254740992 here,
    // but exactly in asInteger().
    return value.toDouble();
}

std::optional<QStringList> UserDefaults::asStringList(const QVariant &value)
{
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList();
    if (value.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    const QVariantList items = value.toList();
    // Without this check toStringList() would turn the number in ["a", 5] into the text "5".
    if (!allTexts(items))
        return std::nullopt;
    return value.toStringList();
}

std::optional<QVariantList> UserDefaults::asList(const QVariant &value)
{
    if (value.typeId() != QMetaType::QVariantList && value.typeId() != QMetaType::QStringList)
        return std::nullopt;
    return value.toList();
}

std::optional<QVariantMap> UserDefaults::asDictionary(const QVariant &value)
{
    if (value.typeId() == QMetaType::QVariantMap)
        return value.toMap();
    if (value.typeId() != QMetaType::QVariantHash)
        return std::nullopt;
    const QVariantHash hash = value.toHash();
    QVariantMap map;
    for (auto it = hash.cbegin(); it != hash.cend(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

std::optional<QByteArray> UserDefaults::asData(const QVariant &value)
{
    if (value.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    return value.toByteArray();
}

void UserDefaults::set(const QString &key, const QVariant &value)
{
    // Converted before it is checked, so any value that reads back as invalid removes the key, and
    // store() never gets one.
    const QVariant readBack = DefaultsJson::roundTripped(value);
    if (readBack.isValid())
        store(key, readBack);
    else
        remove(key);
}

std::optional<QString> UserDefaults::string(const QString &key) const
{
    // An absent key needs no check of its own: the type id of an invalid QVariant matches none of
    // the readings.
    return asString(object(key));
}

std::optional<bool> UserDefaults::boolean(const QString &key) const
{
    return asBoolean(object(key));
}

std::optional<qint64> UserDefaults::integer(const QString &key) const
{
    return asInteger(object(key));
}

std::optional<double> UserDefaults::number(const QString &key) const
{
    return asNumber(object(key));
}

std::optional<QStringList> UserDefaults::stringList(const QString &key) const
{
    return asStringList(object(key));
}

std::optional<QVariantList> UserDefaults::list(const QString &key) const
{
    return asList(object(key));
}

std::optional<QVariantMap> UserDefaults::dictionary(const QString &key) const
{
    return asDictionary(object(key));
}

std::optional<QByteArray> UserDefaults::data(const QString &key) const
{
    return asData(object(key));
}

} // namespace glimpsehold
