/*
 * Gives captures their running numbers, counting only records whose origin is a capture.
 * Unnumbered ones are put in one fixed order, and number, next and numbered all build on that
 * order. Nothing here changes the caller's list: numbered returns an altered copy.
 */
#include "models/CaptureNumbering.h"

#include <algorithm>
#include <limits>

namespace glimpsehold::CaptureNumbering {

namespace {

bool isCapture(const ScreenshotRecord &record)
{
    return record.origin.kind == ScreenshotOrigin::Kind::captured;
}

QString idText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

// 1-based; 1 for a record that is not among them.
qint64 positionAmong(const ScreenshotRecord &record, const QList<ScreenshotRecord> &candidates)
{
    // Matches by id, so a copy of a record with other fields changed still finds its place.
    const auto found = std::find_if(candidates.begin(), candidates.end(),
                                    [&](const ScreenshotRecord &candidate) { return candidate.id == record.id; });
    return found == candidates.end() ? 1 : qint64(found - candidates.begin()) + 1;
}

// One more, but never past the largest number: a document may hold anything.
qint64 following(qint64 number)
{
    return number == std::numeric_limits<qint64>::max() ? number : number + 1;
}

} // namespace

QList<ScreenshotRecord> unnumberedCaptures(const QList<ScreenshotRecord> &records)
{
    QList<ScreenshotRecord> candidates;
    for (const ScreenshotRecord &record : records) {
        if (isCapture(record) && !record.captureNumber)
            candidates.append(record);
    }
    // The id breaks ties between equal dates, so the order does not depend on how the list was
    // arranged.
    std::stable_sort(candidates.begin(), candidates.end(), [](const ScreenshotRecord &a, const ScreenshotRecord &b) {
        if (a.createdAt != b.createdAt)
            return a.createdAt < b.createdAt;
        return idText(a.id) < idText(b.id);
    });
    return candidates;
}

qint64 number(const ScreenshotRecord &record, const QList<ScreenshotRecord> &records)
{
    return record.captureNumber ? *record.captureNumber : positionAmong(record, unnumberedCaptures(records));
}

qint64 next(const QList<ScreenshotRecord> &records)
{
    // The unnumbered captures are sorted once, not once per record.
    const QList<ScreenshotRecord> candidates = unnumberedCaptures(records);
    qint64 highest = 0;
    // Unnumbered captures count with their position: with one numbered 5 and two unnumbered at 1
    // and 2, the next is 6.
    for (const ScreenshotRecord &record : records) {
        if (isCapture(record))
            highest = std::max(highest, record.captureNumber ? *record.captureNumber : positionAmong(record, candidates));
    }
    return following(highest);
}

std::optional<QList<ScreenshotRecord>> numbered(const QList<ScreenshotRecord> &records)
{
    const QList<ScreenshotRecord> candidates = unnumberedCaptures(records);
    if (candidates.isEmpty())
        return std::nullopt;
    // Takes in records of every origin, unlike next, so a new number also lands above one held by
    // a record that is not a capture.
    qint64 highest = 0;
    for (const ScreenshotRecord &record : records)
        highest = std::max(highest, record.captureNumber.value_or(0));
    QList<ScreenshotRecord> result = records;
    for (const ScreenshotRecord &candidate : candidates) {
        // With 3 as the highest, the two oldest unnumbered captures get 4 and 5.
        highest = following(highest);
        for (ScreenshotRecord &record : result) {
            // Skipping records already numbered lets two captures with the same id each get their
            // own number. The list keeps its original order.
            if (record.id == candidate.id && !record.captureNumber) {
                record.captureNumber = highest;
                break;
            }
        }
    }
    return result;
}

} // namespace glimpsehold::CaptureNumbering
