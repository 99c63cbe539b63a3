// The GUI thread's longest block while a user works through 100 files in a
// library of a year's use (1,000 records): importing them at once, then, for
// each, typing a name key by key and saving it into a folder, then moving
// them to the Trash one by one (each removal ending the undo window of the one
// before), undoing the last and letting its window end.
//
// A 1 ms timer on the GUI thread ticks throughout; the longest gap between two
// ticks is the longest the thread was away from its event loop. Prints the
// median over the runs of each phase's longest block and of the whole. On a
// busy machine a gap also holds the time the thread waited for a core; the
// processor time the thread itself spent between two ticks does not, and is
// printed beside the large library's figure.
//
// Then, in a library of 10,000 records with every file in place, a record
// removed and the removal undone, ten times: the longest block of those is
// `removal_gui_block_10k_ms`.
//
// Run a Release build: build/release/bench/gui_block [runs] [removal]
// ("removal": the large library's figure alone)

#include "persistence/LibraryStore.h"
#include "platform/files/FileBookmark.h"
#include "platform/settings/MemoryUserDefaults.h"
#include "platform/files/SystemTrasher.h"
#include "services/library/DraftSaver.h"
#include "services/library/LibraryModel.h"

#include "BenchRuns.h"
#include "LibraryOfRecords.h"
#include "UiScreen.h"

#include <QCoro/QCoroTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <vector>

using namespace glimpsehold;
using namespace std::chrono_literals;

namespace {

constexpr int fileCount = 100;
constexpr int earlierRecords = 1000;
constexpr auto keystrokeGap = 8ms;
constexpr int largeLibrary = 10'000;
constexpr int removalsInLargeLibrary = 10;

/// The longest gap between two ticks of a 1 ms timer, per phase.
class BlockWatch {
public:
    BlockWatch()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
        m_clock.start();
        m_last = m_clock.nsecsElapsed();
        m_timer.start();
    }

    void enter(const char *phase)
    {
        tick();
        m_phase = phase;
        m_longest.emplace(phase, 0.0);
        m_longestWork.emplace(phase, 0.0);
    }
    [[nodiscard]] const std::map<std::string, double> &longest() const { return m_longest; }
    /// The most processor time the GUI thread spent between two ticks, per phase.
    [[nodiscard]] const std::map<std::string, double> &longestWork() const { return m_longestWork; }

private:
    static qint64 threadNanoseconds()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
    }

    void tick()
    {
        const qint64 now = m_clock.nsecsElapsed();
        const qint64 work = threadNanoseconds();
        double &longest = m_longest[m_phase];
        longest = std::max(longest, double(now - m_last) / 1e6);
        double &longestWork = m_longestWork[m_phase];
        longestWork = std::max(longestWork, double(work - m_lastWork) / 1e6);
        m_last = now;
        m_lastWork = work;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_lastWork = threadNanoseconds();
    std::string m_phase = "setup";
    std::map<std::string, double> m_longest;
    std::map<std::string, double> m_longestWork;
};

QCoro::Task<> workThrough(LibraryModel &model, const QStringList &files, const QString &saveFolder, BlockWatch &watch)
{
    watch.enter("import");
    const QList<ScreenshotRecord> imported = co_await model.importImages(files);
    if (imported.size() != fileCount)
        qFatal("%lld of %d files were imported", qint64(imported.size()), fileCount);

    watch.enter("naming");
    DraftSaver drafts(model);
    QList<QUuid> saved;
    for (int n = 0; n < imported.size(); ++n) {
        const QUuid id = imported[n].id;
        const QString name = u"Report %1"_qs.arg(n + 1);
        for (qsizetype typed = 1; typed <= name.size(); ++typed) {
            drafts.edit(id, name.left(typed), std::nullopt);
            co_await QCoro::sleepFor(keystrokeGap);
        }
        drafts.flush();
        QCoro::Task<QString> save = model.exportRecord(id, name, saveFolder);
        co_await std::move(save);
        saved << id;
    }

    watch.enter("removal");
    for (const QUuid &id : std::as_const(saved)) {
        QCoro::Task<LibraryModel::TrashOutcome> removal = model.moveToTrash({id}, LibraryModel::RemovalReason::user);
        const LibraryModel::TrashOutcome outcome = co_await std::move(removal);
        if (outcome.removed.size() != 1)
            qFatal("a removal failed: %s", qPrintable(outcome.failures.join(u' ')));
    }
    QCoro::Task<bool> undo = model.undoLastRemoval();
    co_await std::move(undo);
    QCoro::Task<LibraryModel::TrashOutcome> last = model.moveToTrash({saved.last()}, LibraryModel::RemovalReason::user);
    co_await std::move(last);
    model.finalizePendingRemoval();
    co_await QCoro::sleepFor(200ms); // the last copies reach the Trash
    watch.enter("done");
}

std::map<std::string, double> oneRun(const QImage &screen)
{
    QTemporaryDir folder;
    // The Trash of this run, not the user's: GIO reads this before its first use.
    qputenv("XDG_DATA_HOME", QFile::encodeName(folder.path() + u"/data"_qs));
    QDir().mkpath(folder.path() + u"/data"_qs);
    const QStringList files = bench::writeWindowsOfScreen(screen, folder.path() + u"/Downloads"_qs, fileCount);
    const QString saveFolder = folder.path() + u"/Saved"_qs;
    QDir().mkpath(saveFolder);

    const LibraryDirectory directory(folder.path() + u"/Library"_qs);
    directory.createIfNeeded();
    {
        // Every earlier image and saved file in place, as in a library in good health.
        QList<ScreenshotRecord> earlier = bench::libraryOfRecords(earlierRecords, saveFolder);
        const QImage tiny = screen.copy(0, 0, 64, 40);
        for (ScreenshotRecord &record : earlier) {
            tiny.save(directory.originalURL(record), "png");
            if (record.exportInfo) {
                tiny.save(record.exportInfo->filePath, "png");
                record.exportInfo->bookmark = FileBookmark::create(record.exportInfo->filePath).value_or(QByteArray());
            }
        }
        LibraryStore seeded(directory);
        seeded.load();
        seeded.save(earlier);
    }
    LibraryModel model(std::make_shared<SystemTrasher>(), directory,
                       PreferenceStore(std::make_shared<MemoryUserDefaults>()));
    model.load();

    BlockWatch watch;
    bool finished = false;
    QCoro::connect(workThrough(model, files, saveFolder, watch), qApp, [&finished] { finished = true; });
    while (!finished)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    std::map<std::string, double> longest = watch.longest();
    longest.erase("setup");
    longest.erase("done");
    return longest;
}

void touch(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::NewOnly))
        qFatal("cannot write %s", qPrintable(path));
}

QCoro::Task<> removeAndUndo(LibraryModel &model, QList<QUuid> ids, BlockWatch &watch)
{
    watch.enter("removal_10k");
    for (const QUuid &id : std::as_const(ids)) {
        QCoro::Task<LibraryModel::TrashOutcome> removal = model.moveToTrash({id}, LibraryModel::RemovalReason::user);
        const LibraryModel::TrashOutcome outcome = co_await std::move(removal);
        if (outcome.removed.size() != 1)
            qFatal("a removal failed: %s", qPrintable(outcome.failures.join(u' ')));
        QCoro::Task<bool> undo = model.undoLastRemoval();
        if (!co_await std::move(undo))
            qFatal("an undo found nothing to undo");
    }
    co_await QCoro::sleepFor(20ms); // what the last undo left for the event loop
    watch.enter("done");
}

struct Block {
    double wall = 0; // ms between two ticks
    double work = 0; // ms of the GUI thread's processor time between two ticks
};

// The longest block while records of a library of 10,000 are removed and put back.
Block removalInALargeLibrary()
{
    QTemporaryDir folder;
    const QString saveFolder = folder.path() + u"/Saved"_qs;
    QDir().mkpath(saveFolder);
    const LibraryDirectory directory(folder.path() + u"/Library"_qs);
    directory.createIfNeeded();
    const QList<ScreenshotRecord> records = bench::libraryOfRecords(largeLibrary, saveFolder);
    for (const ScreenshotRecord &record : records) {
        touch(directory.originalURL(record));
        if (record.exportInfo)
            touch(record.exportInfo->filePath);
    }
    {
        LibraryStore seeded(directory);
        seeded.load();
        seeded.save(records);
    }
    LibraryModel model(std::make_shared<SystemTrasher>(), directory,
                       PreferenceStore(std::make_shared<MemoryUserDefaults>()));
    model.load();
    if (!model.missingOriginals().isEmpty() || !model.missingExports().isEmpty())
        qFatal("files are missing before the removals");
    // Inbox records spread through the library.
    QList<QUuid> ids;
    for (qsizetype i = 1; ids.size() < removalsInLargeLibrary; i += largeLibrary / removalsInLargeLibrary)
        ids << records.at(i).id;

    BlockWatch watch;
    bool finished = false;
    QCoro::connect(removeAndUndo(model, ids, watch), qApp, [&finished] { finished = true; });
    while (!finished)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    model.waitForFileWork();
    return {watch.longest().at("removal_10k"), watch.longestWork().at("removal_10k")};
}

} // namespace

int main(int argc, char **argv)
{
    bench::offscreenUnlessNamed();
    QGuiApplication app(argc, argv);
    const int runs = bench::runsArgument(argc, argv, 5);

    const bool removalAlone = argc > 2 && std::strcmp(argv[2], "removal") == 0;

    const QImage screen = removalAlone ? QImage() : bench::uiScreen();
    std::map<std::string, std::vector<double>> phases;
    std::vector<double> whole;
    std::printf("longest GUI thread block (ms) while importing, naming and removing %d files\n", fileCount);
    std::printf("%4s %10s %10s %10s\n", "run", "import", "naming", "removal");
    for (int run = 1; run <= (removalAlone ? 0 : runs); ++run) {
        const std::map<std::string, double> longest = oneRun(screen);
        double most = 0;
        for (const auto &[phase, ms] : longest) {
            phases[phase].push_back(ms);
            most = std::max(most, ms);
        }
        whole.push_back(most);
        std::printf("%4d %10.1f %10.1f %10.1f\n", run, longest.at("import"), longest.at("naming"),
                    longest.at("removal"));
        std::fflush(stdout);
    }
    for (const auto &[phase, values] : phases)
        std::printf("figure: gui_block_%s_ms %.1f\n", phase.c_str(), bench::median(values));
    if (!whole.empty())
        std::printf("figure: gui_block_max_ms %.1f\n", bench::median(whole));

    std::vector<double> largeRemovals;
    std::vector<double> largeRemovalsWork;
    for (int run = 1; run <= runs; ++run) {
        const Block block = removalInALargeLibrary();
        largeRemovals.push_back(block.wall);
        largeRemovalsWork.push_back(block.work);
        std::printf("%4d removal and undo in %d records: %.1f ms (%.1f ms of the thread's own)\n", run, largeLibrary,
                    block.wall, block.work);
        std::fflush(stdout);
    }
    std::printf("figure: removal_gui_block_10k_ms %.1f\n", bench::median(largeRemovals));
    std::printf("figure: removal_gui_work_block_10k_ms %.1f\n", bench::median(largeRemovalsWork));
    return 0;
}
