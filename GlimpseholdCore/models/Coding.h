#pragma once

#include <QJsonObject>
#include <QList>
#include <QStringView>

#include <optional>

namespace glimpsehold {

/// Reads a stored value from its JSON object. Specialised per type next to the
/// type; throws LibraryCodingError when a member is missing or malformed.
template <typename T>
T fromJson(const QJsonObject &json);

/// The enumeration case whose stored raw value is `raw`; empty for unknown text.
template <typename E>
std::optional<E> fromRaw(QStringView raw);

/// Every case of an enumeration, in its declared order.
template <typename E>
QList<E> allCases();

} // namespace glimpsehold
