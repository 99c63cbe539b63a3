// The file status refresh of a library in which 300 saved screenshots are
// missing from a folder among 2,000 other pictures: every refresh (at launch,
// after each removal, on every folder-watcher batch) asks each missing file's
// bookmark where it went. Prints the median of a refresh with the misses
// remembered, and of resolving the same bookmarks afresh.
//
// Run a Release build: build/release/bench/missing_files_refresh [runs]

#include "persistence/LibraryStore.h"
#include "platform/files/FileBookmark.h"
#include "platform/settings/MemoryUserDefaults.h"
#include "services/library/ExportLocator.h"
#include "services/library/LibraryModel.h"

#include "BenchRuns.h"
#include "LibraryOfRecords.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace glimpsehold;

namespace {

constexpr int missingCount = 300;
constexpr int folderCount = 20;
constexpr int picturesPerFolder = 100;

void touch(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::NewOnly))
        qFatal("cannot write %s", qPrintable(path));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = bench::runsArgument(argc, argv, 9);
    QTemporaryDir folder;
    const QString pictures = folder.path() + u"/Pictures"_qs;
    const QString shots = pictures + u"/Shots"_qs;
    for (int f = 0; f < folderCount; ++f) {
        const QString sub = pictures + u"/Album %1"_qs.arg(f);
        QDir().mkpath(sub);
        for (int p = 0; p < picturesPerFolder; ++p)
            touch(sub + u"/Picture %1.png"_qs.arg(p));
    }
    QDir().mkpath(shots);

    const LibraryDirectory directory(folder.path() + u"/Library"_qs);
    directory.createIfNeeded();
    QList<ScreenshotRecord> records;
    for (int n = 0; n < missingCount; ++n) {
        ScreenshotRecord record;
        record.id = QUuid::createUuid();
        record.createdAt = QDateTime(QDate(2026, 3, 7), QTime(9, 0), Qt::UTC);
        record.origin = ScreenshotOrigin::captured(CaptureMode::area);
        record.storedFilename = record.id.toString(QUuid::WithoutBraces).toUpper() + u".png"_qs;
        record.pixelWidth = 4;
        record.pixelHeight = 3;
        touch(directory.originals() + u'/' + record.storedFilename);
        const QString saved = shots + u"/Shot %1.png"_qs.arg(n);
        touch(saved);
        record.exportInfo = ExportInfo{saved, shots, record.createdAt, FileBookmark::create(saved)};
        QFile::remove(saved);
        records << record;
    }
    {
        // Gone before the model opens the library: a store holds "library.lock"
        // while it lives, and the model would open the library read-only and empty.
        LibraryStore seeded(directory);
        seeded.load();
        seeded.save(records);
    }

    const auto defaults = std::make_shared<MemoryUserDefaults>();
    LibraryModel model(std::make_shared<bench::NoTrash>(), directory, PreferenceStore(defaults));
    QElapsedTimer first;
    first.start();
    model.load(); // the first refresh searches for every missing file
    const double loadMs = double(first.nsecsElapsed()) / 1e6;
    if (model.missingExports().size() != missingCount)
        qFatal("the missing files were not found missing");

    const double remembered = bench::medianMs(runs, [&] { model.refreshFileStatus(); });
    const double afresh = bench::medianMs(runs, [&] {
        for (const ScreenshotRecord &record : records) {
            if (ExportLocator::resolve(*record.exportInfo))
                qFatal("a deleted file was found");
        }
    });
    std::printf("%d missing saved files among %d pictures, median of %d runs\n", missingCount,
                folderCount * picturesPerFolder, runs);
    std::printf("figure: load_with_first_refresh_ms %.1f\n", loadMs);
    std::printf("figure: refresh_remembered_misses_ms %.2f\n", remembered);
    std::printf("figure: resolve_every_miss_afresh_ms %.1f\n", afresh);
    return 0;
}
