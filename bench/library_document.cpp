// Writes and reads a library document of 10,000 saved records, the size of a
// heavy user's library, through the store the app uses. Prints the medians,
// and each as a ratio against QJsonDocument doing the same in the same run
// (the same document through QJsonDocument and QSaveFile, read back into a
// QJsonDocument), so the figures hold on a machine whose speed drifts.
#include "persistence/LibraryMigrator.h"
#include "persistence/LibraryStore.h"

#include "BenchRuns.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace glimpsehold;

namespace {

constexpr int recordCount = 10000;
constexpr int runs = 9;

QList<ScreenshotRecord> realisticRecords()
{
    QRandomGenerator random(42);
    const QDateTime start(QDate(2024, 1, 1), QTime(8, 0), Qt::UTC);
    const QStringList folders = {u"/home/ana/Pictures/Screenshots"_qs, u"/home/ana/Documents/Receipts 2025"_qs,
                                 u"/home/ana/Projects/glimpsehold/design/reviews"_qs, u"/media/ana/Backup/Shots"_qs};
    const QList<SourceApp> apps = {{u"Firefox"_qs, u"firefox.desktop"_qs},
                                   {u"Files"_qs, u"org.gnome.Nautilus.desktop"_qs},
                                   {u"Terminal"_qs, std::nullopt}};
    QList<ScreenshotRecord> records;
    records.reserve(recordCount);
    for (int i = 0; i < recordCount; ++i) {
        ScreenshotRecord record;
        record.id = QUuid::createUuid();
        record.createdAt = start.addSecs(qint64(i) * 3600 + random.bounded(600));
        record.origin = ScreenshotOrigin::captured(allCases<CaptureMode>()[i % 3]);
        record.storedFilename = QString::fromLatin1(record.id.toByteArray(QUuid::WithoutBraces).toUpper()) + u".png"_qs;
        record.pixelWidth = 1280 + random.bounded(2000);
        record.pixelHeight = 720 + random.bounded(1200);
        record.name = u"Invoice %1 – Café “Zürich”"_qs.arg(i);
        record.captureNumber = i + 1;
        record.note = i % 2 ? u"Checked with the team; send to accounting before Friday."_qs : QString();
        record.sourceApp = apps[i % apps.size()];
        const QString folder = folders[i % folders.size()];
        const QString filePath = folder + u'/' + record.name + u".png"_qs;
        // A file bookmark: a 40-byte identity, then the path.
        QByteArray bookmark(40, Qt::Uninitialized);
        for (char &byte : bookmark)
            byte = char(random.bounded(256));
        bookmark += filePath.toUtf8();
        record.exportInfo = ExportInfo{filePath, folder, record.createdAt.addSecs(90), bookmark};
        records.append(record);
    }
    return records;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    const LibraryDirectory directory(folder.path());
    const QList<ScreenshotRecord> records = realisticRecords();

    // The app keeps one store and saves the whole document on every change;
    // it reads the document once, at start-up.
    LibraryStore writer(directory);
    std::vector<double> writes, reads, encodes, decodes, writeRatios, readRatios;
    QByteArray bytes = LibraryDocument{LibraryDocument::currentVersion, records}.encoded();
    const QJsonDocument tree = QJsonDocument::fromJson(bytes);
    if (!tree.isObject()) {
        std::fprintf(stderr, "QJsonDocument could not read the document\n");
        return 1;
    }
    const QString qtPath = folder.path() + u"/qt-document.json"_qs;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        writer.save(records);
        writes.push_back(timer.nsecsElapsed() / 1e6);

        timer.restart();
        LibraryStore reader(directory);
        const LibraryStore::LoadOutcome outcome = reader.load();
        reads.push_back(timer.nsecsElapsed() / 1e6);
        if (outcome.records != records) {
            std::fprintf(stderr, "the records did not read back equal\n");
            return 1;
        }

        timer.restart();
        bytes = LibraryDocument{LibraryDocument::currentVersion, records}.encoded();
        encodes.push_back(timer.nsecsElapsed() / 1e6);
        timer.restart();
        (void)LibraryMigrator::decode(bytes);
        decodes.push_back(timer.nsecsElapsed() / 1e6);

        // The same with Qt's JSON, right after ours, so both see the same machine.
        timer.restart();
        {
            QSaveFile file(qtPath);
            if (!file.open(QIODevice::WriteOnly) || file.write(tree.toJson(QJsonDocument::Compact)) < 0
                || !file.commit()) {
                std::fprintf(stderr, "QSaveFile could not write %s\n", qPrintable(qtPath));
                return 1;
            }
        }
        writeRatios.push_back(writes.back() / (timer.nsecsElapsed() / 1e6));
        timer.restart();
        {
            QFile file(qtPath);
            if (!file.open(QIODevice::ReadOnly) || !QJsonDocument::fromJson(file.readAll()).isObject()) {
                std::fprintf(stderr, "QJsonDocument could not read %s back\n", qPrintable(qtPath));
                return 1;
            }
        }
        readRatios.push_back(reads.back() / (timer.nsecsElapsed() / 1e6));
    }
    std::printf("document of %d records: %.1f MB\n", recordCount, bytes.size() / 1e6);
    std::printf("encode only: %.1f ms, decode only: %.1f ms (medians of %d runs)\n", bench::median(encodes),
                bench::median(decodes), runs);
    std::printf("figure: document_write_10k_ms %.1f\n", bench::median(writes));
    std::printf("figure: document_read_10k_ms %.1f\n", bench::median(reads));
    // Below 1: faster than QJsonDocument; medians of each run's own ratio.
    std::printf("figure: document_write_vs_qt_x %.2f\n", bench::median(writeRatios));
    std::printf("figure: document_read_vs_qt_x %.2f\n", bench::median(readRatios));
    return 0;
}
