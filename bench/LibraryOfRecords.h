#pragma once

// Libraries as years of use leave them: every third record saved to a
// folder, the rest in the Inbox, captures from one application.

#include "models/ScreenshotRecord.h"
#include "platform/files/FileTrasher.h"

#include <QDateTime>
#include <QList>
#include <QUuid>

namespace glimpsehold::bench {

/// The Trash of a bench whose library work must never move a file there.
class NoTrash final : public FileTrasher {
public:
    std::optional<QString> trash(const QString &) override { qFatal("the bench's work moved a file to the Trash"); }
};

/// `count` records, one every eight hours from 2025; the saved ones name
/// "Report N.png" in `savedFolder`, which this does not create.
inline QList<ScreenshotRecord> libraryOfRecords(int count, const QString &savedFolder)
{
    QList<ScreenshotRecord> records;
    records.reserve(count);
    const QDateTime start(QDate(2025, 1, 1), QTime(9, 0), Qt::UTC);
    for (int i = 0; i < count; ++i) {
        ScreenshotRecord record;
        record.id = QUuid::createUuid();
        record.createdAt = start.addSecs(qint64(i) * 8 * 3600);
        record.origin = ScreenshotOrigin::captured(CaptureMode::area);
        record.storedFilename = record.id.toString(QUuid::WithoutBraces).toUpper() + u".png"_qs;
        record.pixelWidth = 1440;
        record.pixelHeight = 900;
        record.captureNumber = i + 1;
        record.sourceApp = SourceApp{u"Firefox"_qs, u"firefox.desktop"_qs};
        if (i % 3 == 0) {
            record.name = u"Report %1"_qs.arg(i);
            record.exportInfo = ExportInfo{savedFolder + u"/Report %1.png"_qs.arg(i), savedFolder, record.createdAt,
                                           QByteArray(120, 'b')};
        }
        records << record;
    }
    return records;
}

} // namespace glimpsehold::bench
