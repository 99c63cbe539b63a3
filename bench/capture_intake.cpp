// Capture intake: the time from a capture to its PNG on disk, which users
// feel after every shortcut. Encoding dominates it, so this sets Qt's default
// PNG writer and ours side by side on two generated screens, in one run:
//   - a 3840×2160 screen of UI: windows, text, flat fills, soft shadows;
//   - a 5120×2880 photo-heavy screen: a large photograph-like picture.
// Each time is the median of several runs of encode + write (ours also syncs
// the file and renames it into place, as a capture does).
//
// The whole intake of the 4K screen, through the library model into a library
// of 1,000 records, is the last figure.
//
// Run a Release build: build/release/bench/capture_intake [runs]

#include "persistence/LibraryStore.h"
#include "platform/settings/MemoryUserDefaults.h"
#include "services/library/LibraryModel.h"
#include "services/images/PNGWriter.h"

#include "BenchRuns.h"
#include "LibraryOfRecords.h"
#include "PhotoScreen.h"
#include "UiScreen.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace glimpsehold;

namespace {

struct Measure {
    double medianMs = 0;
    qint64 bytes = 0;
};

Measure measure(int runs, const std::function<qint64()> &once)
{
    qint64 bytes = 0;
    const double ms = bench::medianMs(runs, [&] { bytes = once(); });
    return {ms, bytes};
}

struct Comparison {
    Measure qt;
    Measure ours;
};

Comparison compare(const char *label, const QImage &image, const QString &folder, int runs)
{
    const auto fresh = [&folder] { return folder + u'/' + QUuid::createUuid().toString(QUuid::WithoutBraces) + u".png"_qs; };
    const Measure qt = measure(runs, [&] {
        const QString path = fresh();
        QImageWriter writer(path, "png");
        if (!writer.write(image))
            qFatal("Qt's writer failed: %s", qPrintable(writer.errorString()));
        const qint64 size = QFileInfo(path).size();
        QFile::remove(path);
        return size;
    });
    QString kept;
    const Measure ours = measure(runs, [&] {
        const QString path = fresh();
        PNGWriter::write(image, path);
        const qint64 size = QFileInfo(path).size();
        if (!kept.isEmpty())
            QFile::remove(kept);
        kept = path;
        return size;
    });
    // A fast file that decodes to other pixels would be worthless.
    QImage decoded = QImageReader(kept).read();
    if (decoded.convertToFormat(image.format()) != image)
        qFatal("our PNG of the %s screen does not decode to the same pixels", label);
    QFile::remove(kept);

    std::printf("%-22s %-14s %10.1f ms %12lld bytes\n", label, "Qt default", qt.medianMs, qt.bytes);
    std::printf("%-22s %-14s %10.1f ms %12lld bytes\n", label, "ours", ours.medianMs, ours.bytes);
    std::fflush(stdout);
    return {qt, ours};
}

// From the captured image to its record in the document and memory: PNG
// encoding and the synced write off the GUI thread, then numbering and the
// atomic write of the whole document.
double intakeTotalMs(const QImage &image, int runs)
{
    QTemporaryDir folder;
    const LibraryDirectory directory(folder.path());
    {
        // Closed before the model opens the library: one store at a time holds it.
        LibraryStore seeded(directory);
        seeded.load();
        seeded.save(bench::libraryOfRecords(1000, u"/home/ann/Pictures/Shots"_qs));
    }

    const auto defaults = std::make_shared<MemoryUserDefaults>();
    LibraryModel model(std::make_shared<bench::NoTrash>(), directory, PreferenceStore(defaults));
    model.load();
    if (model.records().size() != 1000)
        qFatal("the library was not seeded: %s",
               model.presentedError() ? qPrintable(model.presentedError()->message) : "records are missing");
    const Measure intake = measure(runs, [&] {
        QCoro::waitFor(model.addCapture(image, CaptureMode::entireScreen, std::nullopt, QDateTime::currentDateTimeUtc()));
        return qint64(0);
    });
    // The model holds the library: the document is read as a file.
    QFile document(directory.libraryFile());
    if (model.records().size() != 1000 + runs || !document.open(QIODevice::ReadOnly)
        || document.readAll().count("\"storedFilename\"") != 1000 + runs)
        qFatal("a capture was not recorded");
    return intake.medianMs;
}

} // namespace

int main(int argc, char **argv)
{
    bench::offscreenUnlessNamed();
    QGuiApplication app(argc, argv);
    const int runs = bench::runsArgument(argc, argv, 5);
    QTemporaryDir folder;
    if (!folder.isValid())
        qFatal("no temporary folder");

    std::printf("capture intake, median of %d runs (encode + write)\n", runs);
    const Comparison ui = compare("UI 3840x2160", bench::uiScreen(), folder.path(), runs);
    const Comparison photo = compare("photo 5120x2880", bench::photoScreen(), folder.path(), runs);

    std::printf("figure: png_speedup_ui_x %.2f\n", ui.qt.medianMs / ui.ours.medianMs);
    std::printf("figure: png_speedup_photo_x %.2f\n", photo.qt.medianMs / photo.ours.medianMs);
    std::printf("figure: png_size_ratio_ui_x %.3f\n", double(ui.ours.bytes) / double(ui.qt.bytes));
    std::printf("figure: png_size_ratio_photo_x %.3f\n", double(photo.ours.bytes) / double(photo.qt.bytes));

    const double intake = intakeTotalMs(bench::uiScreen(), runs);
    std::printf("%-22s %-14s %10.1f ms\n", "UI 3840x2160", "whole intake", intake);
    std::printf("figure: intake_total_4k_ms %.1f\n", intake);
    return 0;
}
