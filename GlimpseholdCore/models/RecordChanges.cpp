#include "models/RecordChanges.h"

#include <QHash>
#include <QSet>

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

QList<ScreenshotRecord> RecordChanges::replayed(const QList<ScreenshotRecord> &before,
                                                const QList<ScreenshotRecord> &after, QList<ScreenshotRecord> onto)
{
    const RecordChanges changes = between(before, after);
    if (changes.isEmpty())
        return onto;
    QHash<QUuid, const ScreenshotRecord *> changed;
    for (const ScreenshotRecord &record : after)
        changed.insert(record.id, &record);
    const QSet<QUuid> removed(changes.removed.cbegin(), changes.removed.cend());
    const QSet<QUuid> updated(changes.updated.cbegin(), changes.updated.cend());
    QSet<QUuid> added(changes.added.cbegin(), changes.added.cend());

    QList<ScreenshotRecord> result;
    result.reserve(onto.size() + changes.added.size());
    for (ScreenshotRecord &record : onto) {
        if (removed.contains(record.id))
            continue;
        if (updated.contains(record.id) || added.remove(record.id))
            result << *changed.value(record.id);
        else
            result << std::move(record);
    }
    for (const QUuid &id : changes.added) {
        if (added.contains(id))
            result << *changed.value(id);
    }
    return result;
}

} // namespace glimpsehold
