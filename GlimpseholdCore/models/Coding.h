#pragma once

#include <QList>
#include <QStringView>

#include <optional>

namespace glimpsehold {

/// The enumeration case whose stored raw value is `raw`; empty for unknown text.
template <typename E>
std::optional<E> fromRaw(QStringView raw);

/// Every case of an enumeration, in its declared order.
template <typename E>
QList<E> allCases();

} // namespace glimpsehold
