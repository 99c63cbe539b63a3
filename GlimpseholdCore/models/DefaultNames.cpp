/*
 * Builds a screenshot's default name from its moment as seen in the given time zone.
 */
#include "models/DefaultNames.h"

namespace glimpsehold::DefaultNames {

QString screenshot(const QDateTime &at, const QTimeZone &timeZone)
{
    const QDateTime local = at.toTimeZone(timeZone);
    const QDate date = local.date();
    const QTime time = local.time();
    // An invalid QTime reports -1 for each part.
    const auto part = [valid = time.isValid()](int value) { return valid ? value : 0; };
    // Zero padding keeps the parts at a fixed width: 9:05:03 becomes 09.05.03. An invalid date
    // gives zeros too.
    return QString::asprintf("Screenshot %04d-%02d-%02d at %02d.%02d.%02d", date.year(), date.month(),
                             date.day(), part(time.hour()), part(time.minute()), part(time.second()));
}

} // namespace glimpsehold::DefaultNames
