#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>

namespace glimpsehold::DefaultNames {

/// "Screenshot 2024-03-07 at 09.05.02": the moment `at` on the Gregorian
/// calendar in `timeZone` (callers pass the system's zone). Dots instead of
/// colons, so the name is a valid file name; a part that can't be told (an
/// invalid date or zone) is written as 0.
[[nodiscard]] QString screenshot(const QDateTime &at, const QTimeZone &timeZone);

} // namespace glimpsehold::DefaultNames
