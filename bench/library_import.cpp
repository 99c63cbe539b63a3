// File ▸ Import Images… with 250 screenshots: the time from the call to the
// last record in the document, through the library model into a library of
// 1,000 records. Each file is copied, synced, checked to decode to its end
// and named; the records reach the document in batches.
//
// The files are 1440×900 parts of a generated 4K desktop of UI, written once;
// each run imports them into a fresh library. Prints the median of the runs.
//
// Run a Release build: build/release/bench/library_import [runs]

#include "persistence/LibraryStore.h"
#include "platform/settings/MemoryUserDefaults.h"
#include "services/library/LibraryModel.h"

#include "BenchRuns.h"
#include "LibraryOfRecords.h"
#include "UiScreen.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

using namespace glimpsehold;

namespace {

constexpr int fileCount = 250;
constexpr int earlierRecords = 1000;

double oneImport(const QStringList &files, const QString &parent)
{
    QTemporaryDir folder(parent + u"/run-XXXXXX"_qs);
    const LibraryDirectory directory(folder.path() + u"/Library"_qs);
    directory.createIfNeeded();
    {
        LibraryStore seeded(directory);
        seeded.load();
        seeded.save(bench::libraryOfRecords(earlierRecords, folder.path() + u"/Saved"_qs));
    }
    LibraryModel model(std::make_shared<bench::NoTrash>(), directory, PreferenceStore(std::make_shared<MemoryUserDefaults>()));
    model.load(LibraryModel::FileCheck::atReconcile);

    QElapsedTimer timer;
    timer.start();
    bool finished = false;
    qsizetype imported = 0;
    QCoro::connect(model.importImages(files), qApp, [&](const QList<ScreenshotRecord> &added) {
        imported = added.size();
        finished = true;
    });
    while (!finished)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double ms = bench::msSince(timer);
    if (imported != fileCount)
        qFatal("%lld of %d files were imported", qint64(imported), fileCount);
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    bench::offscreenUnlessNamed();
    QGuiApplication app(argc, argv);
    const int runs = bench::runsArgument(argc, argv, 5);

    QTemporaryDir folder;
    const QStringList files = bench::writeWindowsOfScreen(bench::uiScreen(), folder.path() + u"/Downloads"_qs, fileCount);
    std::vector<double> times;
    std::printf("importing %d files of 1440×900 into a library of %d records\n", fileCount, earlierRecords);
    for (int run = 1; run <= runs; ++run) {
        times.push_back(oneImport(files, folder.path()));
        std::printf("%4d %10.1f ms\n", run, times.back());
        std::fflush(stdout);
    }
    std::printf("figure: import_250_files_ms %.1f\n", bench::median(times));
    return 0;
}
