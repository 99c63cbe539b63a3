#pragma once

#include <QString>
#include <QStringView>
#include <QUuid>

namespace glimpsehold::TemporaryNames {

/// The hidden name a write gives its bytes before they take their own name:
/// "." + `prefix` + the id in upper case + ".tmp". Never a name the app
/// reads, so what a crash leaves under it can only be a leftover.
[[nodiscard]] QString make(QStringView prefix, const QUuid &id = QUuid::createUuid());

/// Whether `name` (a file name, no folder) is one make() gives for `prefix`.
[[nodiscard]] bool matches(QStringView name, QStringView prefix);

} // namespace glimpsehold::TemporaryNames
