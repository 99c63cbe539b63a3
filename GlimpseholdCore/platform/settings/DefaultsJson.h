#pragma once

#include <QJsonValue>
#include <QVariant>

namespace glimpsehold::DefaultsJson {

/// Whether a value of this type is a whole number (of any width and sign) or a
/// fractional one; a bool is neither.
[[nodiscard]] bool isWholeNumberType(int typeId);
[[nodiscard]] bool isFractionalNumberType(int typeId);

/// The JSON form of a stored value. Bytes become {"$data": base64}, since JSON
/// has no bytes; an invalid QVariant becomes null. Types JSON cannot tell apart
/// from these (dates, URLs) are written as Qt converts them, usually as text.
[[nodiscard]] QJsonValue toJson(const QVariant &value);

/// The stored value of a JSON value; null reads as an invalid QVariant.
[[nodiscard]] QVariant toVariant(const QJsonValue &json);

/// The text of a settings file holding `values`, as readObject() reads it
/// back whole and the same.
[[nodiscard]] QByteArray fileText(const QVariantMap &values);

/// What a settings file's text holds.
struct ReadObject {
    QVariantMap values; // every member whose value could be read
    bool isWhole = true; // one JSON object whose every member was read
};
/// Reads a JSON object member by member, so one bad value (a NaN, a cut or
/// mistyped value) loses only its own member and the rest are kept. A text
/// that does not start as an object gives nothing. A text of white space
/// alone is an empty, whole object.
[[nodiscard]] ReadObject readObject(const QByteArray &bytes);

/// The value as it reads back after a restart. Both backends store this form,
/// so a value reads the same before and after one.
[[nodiscard]] inline QVariant roundTripped(const QVariant &value)
{
    return toVariant(toJson(value));
}

} // namespace glimpsehold::DefaultsJson
