// The Inbox of the library window over a library of small real PNGs, on the
// offscreen platform (or the display given by QT_QPA_PLATFORM):
//   - grid_open_10k_ms (grid_open_1k_ms): from showing the Inbox to its first screen of cards
//     painted, thumbnails excluded (they arrive later);
//   - grid_scroll_frame_ms: the median paint of one scroll step;
//   - thumbnails_visible_ms: a jump to the middle until every visible card
//     shows its thumbnail.
// Each figure is the median of its runs, for 1,000 and for 10,000 records, so
// the cost's growth shows.
//
// These time the grid alone, shown in a process that has loaded everything
// already. What a user waits for is the launch: the first window and its
// thumbnails on a real X server, and the GUI thread's stalls after it, which
// bench/app_launch measures.
//
// Run a Release build: build/release/bench/library_grid [runs]

#include "library/InboxView.h"
#include "library/LibraryWindowSettings.h"
#include "library/ThumbnailRequests.h"
#include "persistence/LibraryDirectory.h"
#include "persistence/LibraryStore.h"
#include "platform/files/FileTrasher.h"
#include "platform/settings/MemoryUserDefaults.h"
#include "services/app/AppRouter.h"
#include "services/library/LibraryModel.h"
#include "services/text/TextRecognitionCoordinator.h"

#include "BenchRuns.h"
#include "LibraryOfRecords.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace glimpsehold;

namespace {

class NoTrash final : public FileTrasher {
public:
    std::optional<QString> trash(const QString &) override { return std::nullopt; }
};

class NoRecognizer final : public TextRecognizer {
public:
    int revision() const override { return 1; }
    QCoro::Task<QString> recognizeText(QString) override { co_return QString(); }
};

// `count` Inbox records, each with a small PNG of its own in "Originals".
void seed(const QString &root, int count)
{
    const LibraryDirectory directory(root);
    directory.createIfNeeded();
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImage image(160, 100, QImage::Format_RGB32);
        image.fill(QColor(80, 120, 200));
        image.save(&buffer, "png");
    }
    QList<ScreenshotRecord> records = bench::libraryOfRecords(count, root + u"/unused"_qs);
    for (ScreenshotRecord &record : records) {
        record.exportInfo.reset(); // all in the Inbox
        record.name.clear();
        QFile file(directory.originalURL(record));
        if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size())
            qFatal("could not write an original");
    }
    LibraryStore store(directory);
    store.load();
    store.save(records);
}

struct Figures {
    double open = 0;
    double scrollFrame = 0;
    double thumbnails = 0;
};

QSet<QString> visiblePaths(ScreenshotGrid &grid)
{
    QSet<QString> paths;
    const QRect area = grid.viewport()->rect();
    for (int row = 0; row < grid.itemModel()->rowCount(); ++row) {
        const QModelIndex index = grid.itemModel()->index(row);
        const QRect frame = grid.visualRect(index);
        if (frame.intersects(area))
            paths.insert(index.data(LibraryItemModel::OriginalPathRole).toString());
        else if (frame.top() > area.bottom())
            break;
    }
    return paths;
}

Figures measure(const QString &root)
{
    auto defaults = std::make_shared<MemoryUserDefaults>();
    LibraryModel library(std::make_shared<NoTrash>(), LibraryDirectory(root), PreferenceStore(defaults));
    library.load();
    AppRouter router;
    TextRecognitionCoordinator recognition(TextRecognitionCoordinator::Library::of(library),
                                           std::make_shared<NoRecognizer>(), PreferenceStore(defaults));
    LibraryWindowSettings settings{PreferenceStore(defaults)};

    Figures figures;
    QElapsedTimer timer;
    timer.start();
    InboxView view({library, router, recognition, settings}, {});
    view.resize(1120, 720);
    view.show();
    QCoreApplication::processEvents();
    view.grid()->viewport()->repaint();
    figures.open = bench::msSince(timer);

    ScreenshotGrid &grid = *view.grid();
    QScrollBar *bar = grid.verticalScrollBar();
    std::vector<double> frames;
    for (int step = 0; step < 60; ++step) {
        bar->setValue(bar->value() + bar->singleStep());
        timer.restart();
        grid.viewport()->repaint();
        frames.push_back(bench::msSince(timer));
    }
    figures.scrollFrame = bench::median(frames);

    bar->setValue(bar->maximum() / 2);
    timer.restart();
    grid.viewport()->repaint();
    const QSet<QString> wanted = visiblePaths(grid);
    for (;;) {
        const bool all = std::all_of(wanted.cbegin(), wanted.cend(), [&grid](const QString &path) {
            return grid.thumbnails().thumbnail(path).image.has_value();
        });
        if (all)
            break;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    grid.viewport()->repaint();
    figures.thumbnails = bench::msSince(timer);
    return figures;
}

} // namespace

int main(int argc, char **argv)
{
    bench::offscreenUnlessNamed();
    QApplication app(argc, argv);
    const int runs = bench::runsArgument(argc, argv, 5);
    std::printf("the grid alone, in a loaded process; what a user waits for at launch is bench/app_launch\n");
    for (const int count : {1000, 10000}) {
        QTemporaryDir folder;
        seed(folder.path() + u"/library"_qs, count);
        std::vector<double> open, scroll, thumbnails;
        for (int run = 0; run < runs; ++run) {
            const Figures figures = measure(folder.path() + u"/library"_qs);
            open.push_back(figures.open);
            scroll.push_back(figures.scrollFrame);
            thumbnails.push_back(figures.thumbnails);
        }
        // The figures of 10,000 records are the ones held to their targets;
        // those of 1,000 carry a suffix.
        const char *suffix = count == 10000 ? "" : "_1k";
        std::printf("figure: grid_open_%s_ms %.1f\n", count == 10000 ? "10k" : "1k", bench::median(open));
        std::printf("figure: grid_scroll_frame%s_ms %.2f\n", suffix, bench::median(scroll));
        std::printf("figure: thumbnails_visible%s_ms %.1f\n", suffix, bench::median(thumbnails));
        std::fflush(stdout);
    }
    return 0;
}
