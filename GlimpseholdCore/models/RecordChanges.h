#pragma once

#include "models/ScreenshotRecord.h"

#include <QList>
#include <QUuid>

namespace glimpsehold {

/// What changed between two lists of records, told by id: the records only
/// the new list has (in its order), those only the old one had (in its
/// order), and those in both whose fields differ (in the new list's order).
/// A record that only moved within the list is none of these.
struct RecordChanges {
    QList<QUuid> added;
    QList<QUuid> removed;
    QList<QUuid> updated;

    [[nodiscard]] static RecordChanges between(const QList<ScreenshotRecord> &before,
                                               const QList<ScreenshotRecord> &after);
    [[nodiscard]] bool isEmpty() const { return added.isEmpty() && removed.isEmpty() && updated.isEmpty(); }
    friend bool operator==(const RecordChanges &, const RecordChanges &) = default;
};

} // namespace glimpsehold
