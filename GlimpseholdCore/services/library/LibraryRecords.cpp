/*
 * Lookups and edits built on records() and position(). They hand out copies, so an edited list
 * changes nothing until it is passed to commit().
 */
#include "services/library/LibraryRecords.h"

#include <QTimeZone>

namespace glimpsehold {

std::optional<ScreenshotRecord> LibraryRecords::record(const QUuid &id) const
{
    const std::optional<qsizetype> at = position(id);
    if (!at)
        return std::nullopt;
    return records().at(*at);
}

QList<ScreenshotRecord> LibraryRecords::replacing(ScreenshotRecord changed) const
{
    QList<ScreenshotRecord> next = records();
    // An id that no record has gives the list back unchanged; nothing is appended.
    if (const std::optional<qsizetype> at = position(changed.id))
        next[*at] = std::move(changed);
    return next;
}

QDateTime LibraryRecords::storedDate(const QDateTime &date)
{
    return QDateTime::fromSecsSinceEpoch(date.toSecsSinceEpoch(), QTimeZone::utc());
}

} // namespace glimpsehold
