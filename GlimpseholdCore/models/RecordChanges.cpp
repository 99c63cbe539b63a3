#include "models/RecordChanges.h"

#include <QHash>

namespace glimpsehold {

RecordChanges RecordChanges::between(const QList<ScreenshotRecord> &before, const QList<ScreenshotRecord> &after)
{
    QHash<QUuid, const ScreenshotRecord *> earlier;
    earlier.reserve(before.size());
    for (const ScreenshotRecord &record : before)
        earlier.insert(record.id, &record);

    RecordChanges changes;
    QSet<QUuid> kept;
    for (const ScreenshotRecord &record : after) {
        const auto found = earlier.constFind(record.id);
        if (found == earlier.cend()) {
            changes.added << record.id;
            continue;
        }
        kept.insert(record.id);
        if (!(**found == record))
            changes.updated << record.id;
    }
    for (const ScreenshotRecord &record : before) {
        if (!kept.contains(record.id))
            changes.removed << record.id;
    }
    return changes;
}

} // namespace glimpsehold
