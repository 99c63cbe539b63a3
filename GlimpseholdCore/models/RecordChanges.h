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
    /// `onto` with the changes from `before` to `after` made to it: records
    /// removed there go, records updated there take their new fields where
    /// `onto` still holds them, and records added there follow at the end in
    /// `after`'s order. For a change made from a list that another change
    /// (`onto`) has meanwhile replaced.
    [[nodiscard]] static QList<ScreenshotRecord> replayed(const QList<ScreenshotRecord> &before,
                                                          const QList<ScreenshotRecord> &after,
                                                          QList<ScreenshotRecord> onto);
    [[nodiscard]] bool isEmpty() const { return added.isEmpty() && removed.isEmpty() && updated.isEmpty(); }
    friend bool operator==(const RecordChanges &, const RecordChanges &) = default;
};

} // namespace glimpsehold
