/*
 * Finds which records were added, updated or removed between two lists, and can replay that
 * difference onto a third. Records are matched by id and then compared by value. One that merely
 * changed its place is not reported.
 */
#include "models/RecordChanges.h"

#include <QHash>
#include <QSet>

namespace glimpsehold {

RecordChanges RecordChanges::between(const QList<ScreenshotRecord> &before, const QList<ScreenshotRecord> &after)
{
    // Most changes leave the records around them where they were (a removal,
    // records added at the end): those are paired by their places, and only
    // the stretch between is looked up by id. In a large library the look-up
    // tables of every record were most of a change's time on the GUI thread.
    qsizetype head = 0;
    while (head < before.size() && head < after.size() && before.at(head).id == after.at(head).id)
        ++head;
    // The bounds leave out the records already in `head`, so none is paired twice. From A B C D to
    // A C D, head is 1 and tail is 2, which leaves only B to look up.
    qsizetype tail = 0;
    while (tail < before.size() - head && tail < after.size() - head
           && before.at(before.size() - 1 - tail).id == after.at(after.size() - 1 - tail).id)
        ++tail;

    RecordChanges changes;
    for (qsizetype i = 0; i < head; ++i) {
        if (!(before.at(i) == after.at(i)))
            changes.updated << after.at(i).id;
    }

    // Points into `before`, which stays unchanged throughout the call.
    QHash<QUuid, const ScreenshotRecord *> earlier;
    earlier.reserve(before.size() - head - tail);
    for (qsizetype i = head; i < before.size() - tail; ++i)
        earlier.insert(before.at(i).id, &before.at(i));
    QSet<QUuid> kept;
    for (qsizetype i = head; i < after.size() - tail; ++i) {
        const ScreenshotRecord &record = after.at(i);
        const auto found = earlier.constFind(record.id);
        if (found == earlier.cend()) {
            changes.added << record.id;
            continue;
        }
        kept.insert(record.id);
        if (!(**found == record))
            changes.updated << record.id;
    }
    for (qsizetype i = head; i < before.size() - tail; ++i) {
        if (!kept.contains(before.at(i).id))
            changes.removed << before.at(i).id;
    }

    // Runs last and counts down so that `updated` keeps the order of `after`: head, middle, tail.
    for (qsizetype i = tail; i > 0; --i) {
        const ScreenshotRecord &record = after.at(after.size() - i);
        if (!(before.at(before.size() - i) == record))
            changes.updated << record.id;
    }
    return changes;
}

// Records of `onto` that the change does not touch keep their value and relative order. With
// before A B, after A' C and onto B D A, B is dropped, D stays, A becomes A' and C is appended: D
// A' C. An updated record that `onto` no longer has is not brought back.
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
        // An added id that `onto` already has is replaced in place. Removing it from `added` here
        // keeps the loop below from appending it again.
        if (updated.contains(record.id) || added.remove(record.id))
            result << *changed.value(record.id);
        else
            result << std::move(record);
    }
    // Walks the list, not the set, because QSet has no defined order and the new records should
    // follow `after`.
    for (const QUuid &id : changes.added) {
        if (added.contains(id))
            result << *changed.value(id);
    }
    return result;
}

} // namespace glimpsehold
