/*
 * Converts variants to JSON and back, recursing through lists and maps. JSON has no type for
 * bytes, so a byte array travels as an object with a single tag key and base64 text, which the way
 * back recognises before it treats an object as a map. Whole numbers stay integers where a signed
 * 64-bit value can hold them.
 */
#include "platform/DefaultsJson.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

#include <limits>

namespace glimpsehold::DefaultsJson {

namespace {

// Part of the stored form: bytes already written under this key come back as a plain map if it
// changes.
const QString dataTag = u"$data"_qs;

QJsonArray arrayOf(const QVariantList &items)
{
    QJsonArray array;
    for (const QVariant &item : items)
        array.append(toJson(item));
    return array;
}

// Serves both QVariantMap and QVariantHash, which share this iterator interface.
template <typename Map>
QJsonObject objectOf(const Map &map)
{
    QJsonObject object;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        object.insert(it.key(), toJson(it.value()));
    return object;
}

// Only an object whose single key is the tag, with valid base64 text, counts as bytes. A second
// key or a stray character gives none, and the caller keeps the object as a map.
std::optional<QByteArray> taggedBytes(const QJsonObject &object)
{
    if (object.size() != 1 || !object.value(dataTag).isString())
        return std::nullopt;
    auto decoded = QByteArray::fromBase64Encoding(object.value(dataTag).toString().toLatin1(),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

} // namespace

// Bool is left out, so toJson() goes on to its own case for it and writes true rather than 1.
bool isWholeNumberType(int typeId)
{
    switch (typeId) {
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

bool isFractionalNumberType(int typeId)
{
    return typeId == QMetaType::Double || typeId == QMetaType::Float;
}

QJsonValue toJson(const QVariant &value)
{
    if (!value.isValid())
        return QJsonValue(QJsonValue::Null);
    const int type = value.typeId();
    // Unsigned values need their own path: 9223372036854775808 is one more than a qint64 holds, so
    // it becomes a double, which may round, instead of a negative number.
    if (type == QMetaType::ULong || type == QMetaType::ULongLong) {
        const qulonglong unsignedValue = value.toULongLong();
        if (unsignedValue <= qulonglong(std::numeric_limits<qint64>::max()))
            return qint64(unsignedValue);
        return double(unsignedValue);
    }
    if (isWholeNumberType(type))
        return value.toLongLong();
    if (isFractionalNumberType(type))
        return value.toDouble();
    switch (type) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::QString:
        return value.toString();
    case QMetaType::QByteArray:
        // The two bytes "Hi" become {"$data": "SGk="}.
        return QJsonObject{{dataTag, QString::fromLatin1(value.toByteArray().toBase64())}};
    case QMetaType::QStringList:
    case QMetaType::QVariantList:
        return arrayOf(value.toList());
    case QMetaType::QVariantMap:
        return objectOf(value.toMap());
    case QMetaType::QVariantHash:
        return objectOf(value.toHash());
    default:
        // Further types take Qt's own conversion and need not come back as the same type; a QUrl
        // returns as a string.
        return QJsonValue::fromVariant(value);
    }
}

QVariant toVariant(const QJsonValue &json)
{
    switch (json.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        // An invalid variant, matching the null that toJson() writes for one.
        return {};
    case QJsonValue::Bool:
    case QJsonValue::Double: // qlonglong for whole numbers, double otherwise
    case QJsonValue::String:
        return json.toVariant();
    case QJsonValue::Array: {
        QVariantList items;
        for (const QJsonValue &item : json.toArray())
            items.append(toVariant(item));
        return items;
    }
    case QJsonValue::Object: {
        const QJsonObject object = json.toObject();
        // This has to come before the map is built, or bytes would return as a map holding base64
        // text.
        if (const auto bytes = taggedBytes(object))
            return *bytes;
        QVariantMap map;
        for (auto it = object.begin(); it != object.end(); ++it)
            map.insert(it.key(), toVariant(it.value()));
        return map;
    }
    }
    return {};
}

} // namespace glimpsehold::DefaultsJson
