// The real app, started as a user starts it, on its own Xvfb of 3840×2160:
//   - launch: from starting the process to its first painted window, with an
//     empty library and with one of 10,000 records (every image in place and
//     its text already read, as a library of years is); the runs alternate,
//     and each kind's time is the median of its runs;
//   - after a launch of 10,000 records: from starting the process until every
//     thumbnail the window shows is painted (launch_10k_thumbnails_ms), and,
//     in a launch of its own, the longest the GUI thread keeps the app from
//     answering in the first 3 s after its first paint
//     (launch_10k_gui_stall_max_ms): the app is pinged without a pause the way
//     a window manager pings a window (_NET_WM_PING, which Qt answers on the
//     GUI thread), from a thread and X connection of the bench's own, and the
//     longest round trip counts. Apart, because looking at the thumbnails
//     keeps the X server busy, and the pings would count that as stalls; and
//     the same with an empty library, for what a round trip costs on the
//     machine as it is;
//   - memory: the app's resident memory once it has settled after start-up,
//     and after ten captures of a 4K screen of UI through the shortcut, once
//     their text has been read and the app has settled again: past the time
//     the grab's memory is kept for the next capture of a burst;
//   - handing over: with the app running on a library of 10,000 records (and
//     on an empty one, for reference), from starting a second launch to its
//     exit once it has told the running one to reopen
//     (second_launch_10k_ms, second_launch_empty_ms).
// A long session of captures, and the memory while their text is read, are
// bench/reading_in_app's.
//
// Run a Release build: build/release/bench/app_launch [runs] [launch|handover|memory]
// (all unless one is named).
// It starts its own Xvfb; the app is build/release/Glimpsehold/glimpsehold
// (or $GLIMPSEHOLD_APP).

#include "persistence/LibraryDirectory.h"
#include "persistence/LibraryStore.h"
#include "persistence/TextIndexStore.h"
#include "platform/files/FileBookmark.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11ScreenCaptureService.h"
#include "services/library/ExportWriter.h"
#include "services/text/TesseractTextRecognizer.h"

#include "BenchRuns.h"
#include "LibraryOfRecords.h"
#include "RealApp.h"
#include "UiScreen.h"

#include <QGuiApplication>
#include <QHash>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>

using namespace glimpsehold;
using namespace glimpsehold::bench;

namespace {

constexpr int tenThousand = 10000;
// The colour of every seeded image, so the thumbnails on screen can be counted.
constexpr std::uint32_t thumbnailRgb = 0x5078c8;


// 10,000 records with their images in "Originals", a third saved to a folder
// beside it, and a text index that has read every image.
void seedLibrary(const QString &root)
{
    const LibraryDirectory directory(root);
    directory.createIfNeeded();
    const QString saved = root + u"/../Saved"_qs;
    QDir().mkpath(saved);
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImage image(64, 40, QImage::Format_RGB32);
        image.fill(QColor::fromRgb(thumbnailRgb));
        image.save(&buffer, "png");
    }
    const auto put = [&png](const QString &path) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size())
            qFatal("could not write %s", qPrintable(path));
    };
    QList<ScreenshotRecord> records = bench::libraryOfRecords(tenThousand, QDir(saved).canonicalPath());
    TextIndexStore::Index index;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (ScreenshotRecord &record : records) {
        const QString original = directory.originalURL(record);
        put(original);
        if (record.exportInfo) {
            put(record.exportInfo->filePath);
            record.exportInfo->bookmark = FileBookmark::create(record.exportInfo->filePath).value_or(QByteArray());
        }
        const QFileInfo file(original);
        TextIndexEntry entry;
        entry.recordID = record.id;
        entry.text = u"Report\nQuarterly figures"_qs;
        entry.fileSize = file.size();
        entry.modifiedAt = file.lastModified().toUTC();
        entry.sha256 = ExportWriter::sha256OfFile(original).value_or(QString());
        entry.recognizerRevision = TesseractTextRecognizer::currentRevision;
        entry.updatedAt = now;
        index.insert(record.id, entry);
    }
    LibraryStore store(directory);
    store.load();
    store.save(records);
    TextIndexStore(directory).save(index);
    // As in a library of years, its images' folder last changed long before the launch.
    const timespec aDayAgo{std::time(nullptr) - 24 * 3600, 0};
    const timespec times[2] = {aDayAgo, aDayAgo};
    ::utimensat(AT_FDCWD, QFile::encodeName(directory.originals()).constData(), times, 0);
}


// Pings `window` one round trip after another, from a connection of its own,
// until stopped; the longest round trip is the longest the app's GUI thread
// kept it waiting.
class Pinger {
public:
    /// Pings the largest of `windows` on screen that says it answers pings:
    /// the app also maps windows Qt does not handle, and ones it hides again.
    explicit Pinger(const std::vector<xcb_window_t> &windows)
    {
        // The answer goes to the root window, not back to the sender, for the
        // window manager; Qt sends it for StructureNotify (others send it for
        // SubstructureNotify), and selecting either on the root is harmless.
        const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_x.get(), m_x.root(), XCB_CW_EVENT_MASK, &mask);
        m_protocols = m_x.atom("WM_PROTOCOLS");
        m_ping = m_x.atom("_NET_WM_PING");
        std::uint32_t largest = 0;
        for (const xcb_window_t window : windows) {
            X11Reply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
                m_x.get(), xcb_get_window_attributes(m_x.get(), window), nullptr));
            X11Reply<xcb_get_geometry_reply_t> geometry(
                xcb_get_geometry_reply(m_x.get(), xcb_get_geometry(m_x.get(), window), nullptr));
            if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE || !geometry
                || std::uint32_t(geometry->width) * geometry->height <= largest)
                continue;
            X11Reply<xcb_get_property_reply_t> protocols(xcb_get_property_reply(
                m_x.get(), xcb_get_property(m_x.get(), 0, window, m_protocols, XCB_ATOM_ATOM, 0, 32), nullptr));
            if (!protocols || protocols->format != 32)
                continue;
            const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(protocols.get()));
            const int count = xcb_get_property_value_length(protocols.get()) / 4;
            if (std::find(atoms, atoms + count, m_ping) != atoms + count) {
                m_window = window;
                largest = std::uint32_t(geometry->width) * geometry->height;
            }
        }
        xcb_flush(m_x.get());
        if (m_window == XCB_WINDOW_NONE)
            return;
        m_thread = std::thread([this] { run(); });
    }
    ~Pinger() { stop(); }

    /// Stops and gives the longest round trip in milliseconds; -1 when none came back.
    double stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        return m_longest;
    }
    [[nodiscard]] int answered() const { return m_answered; }

private:
    void run()
    {
        for (std::uint32_t serial = 1; !m_stop; ++serial) {
            xcb_client_message_event_t ping{};
            ping.response_type = XCB_CLIENT_MESSAGE;
            ping.format = 32;
            ping.window = m_window;
            ping.type = m_protocols;
            ping.data.data32[0] = m_ping;
            ping.data.data32[1] = serial; // the "time", which the answer carries back
            ping.data.data32[2] = m_window;
            QElapsedTimer roundTrip;
            roundTrip.start();
            xcb_send_event(m_x.get(), 0, m_window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&ping));
            xcb_flush(m_x.get());
            if (!awaitAnswer(serial))
                return;
            m_longest = std::max(m_longest, bench::msSince(roundTrip));
            ++m_answered;
        }
    }

    bool awaitAnswer(std::uint32_t serial)
    {
        pollfd descriptor{xcb_get_file_descriptor(m_x.get()), POLLIN, 0};
        while (!m_stop) {
            while (X11Reply<xcb_generic_event_t> event{xcb_poll_for_event(m_x.get())}) {
                if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
                    continue;
                const auto *answer = reinterpret_cast<const xcb_client_message_event_t *>(event.get());
                if (answer->type == m_protocols && answer->data.data32[0] == m_ping && answer->data.data32[1] == serial)
                    return true;
            }
            if (xcb_connection_has_error(m_x.get()))
                return false;
            ::poll(&descriptor, 1, 1);
        }
        return false;
    }

    X11Connection m_x;
    xcb_window_t m_window = XCB_WINDOW_NONE;
    xcb_atom_t m_protocols = XCB_ATOM_NONE;
    xcb_atom_t m_ping = XCB_ATOM_NONE;
    std::atomic<bool> m_stop = false;
    double m_longest = -1;
    int m_answered = 0;
    std::thread m_thread;
};

struct Launch {
    double firstPaint = 0;
    double thumbnails = -1;   // every visible thumbnail painted
    double longestStall = -1; // of the GUI thread, in the first 3 s after the first paint
};

enum class Afterwards { nothing, thumbnails, stalls };

// The longest the app's GUI thread keeps a ping waiting in the 3 s after
// `firstPaint` (ms since `timer` started).
double longestStall(const std::vector<xcb_window_t> &windows, const QElapsedTimer &timer, double firstPaint)
{
    Pinger pinger(windows);
    QThread::msleep(std::max<qint64>(0, qint64(firstPaint) + 3000 - timer.elapsed()));
    const double longest = pinger.stop();
    if (pinger.answered() == 0)
        std::printf("(the app answered no ping: its stalls were not measured)\n");
    return longest;
}

// From starting the app to its first painted window; then, as asked, until
// its thumbnails are painted or how long its GUI thread stalls.
Launch launch(const QString &library, const QString &home, Afterwards afterwards)
{
    PaintWatch watch;
    QElapsedTimer timer;
    timer.start();
    App app(library, home);
    if (!waitUntil([&] { return watch.somethingPainted(); }, 30))
        qFatal("the app showed no window");
    Launch figures;
    figures.firstPaint = bench::msSince(timer);
    if (afterwards == Afterwards::nothing)
        return figures;
    if (afterwards == Afterwards::stalls) {
        figures.longestStall = longestStall(watch.mapped(), timer, figures.firstPaint);
        return figures;
    }

    // The thumbnails on screen, looked at again and again; the moment they are
    // all painted is the first look that counts as many as the last one.
    // Looking stops once the count has held for half a second.
    std::vector<std::pair<double, qsizetype>> looks;
    double heldSince = 0;
    while (timer.elapsed() < figures.firstPaint + 3000) {
        if (heldSince > 0 && bench::msSince(timer) - heldSince > 500) {
            QThread::msleep(5);
            continue;
        }
        const qsizetype count = watch.pixelsOf(thumbnailRgb);
        const double at = bench::msSince(timer);
        if (looks.empty() || count != looks.back().second || count == 0)
            heldSince = count > 0 ? at : 0;
        looks.emplace_back(at, count);
        QThread::msleep(2);
    }
    const qsizetype all = watch.pixelsOf(thumbnailRgb);
    if (all == 0)
        qFatal("the app showed no thumbnail");
    if (looks.back().second != all)
        std::printf("(the thumbnails were still changing 3 s after the first paint)\n");
    const auto first = std::find_if(looks.cbegin(), looks.cend(), [all](const auto &look) { return look.second >= all; });
    figures.thumbnails = first == looks.cend() ? bench::msSince(timer) : first->first;
    return figures;
}

double launchToFirstPaint(const QString &library, const QString &home)
{
    return launch(library, home, Afterwards::nothing).firstPaint;
}


struct Memory {
    double settled = 0;
    double afterCaptures = 0;
};

// Captures `count` screens through the shortcut, `screen(n)` showing before
// the n-th; the app's resident memory once every capture's text is read and
// the app has been idle for `idle` more (and past the time the grab's memory
// is kept for the next capture of a burst).
Memory memoryAfterCaptures(const QString &library, const QString &home, int count,
                           const std::function<QImage(int)> &screen, std::chrono::milliseconds idle)
{
    Desktop desktop(screen(1));
    showDesktop(desktop);

    PaintWatch watch;
    App app(library, home);
    if (!waitUntil([&] { return watch.somethingPainted(); }, 30))
        qFatal("the app showed no window");
    QThread::msleep(2000);
    Memory memory;
    memory.settled = app.residentMegabytes();
    app.printResidentParts("after start-up");

    for (int capture = 1; capture <= count; ++capture) {
        if (capture > 1) {
            desktop.showImage(screen(capture));
            QElapsedTimer painting;
            painting.start();
            waitUntil([&] { return painting.elapsed() > 100; }, 1);
        }
        captureThroughShortcut(watch, library, capture);
        QThread::msleep(500);
        if (capture % 25 == 0) {
            app.printResidentParts(qPrintable(u"after capture %1"_qs.arg(capture)));
            std::fflush(stdout);
        }
    }
    QElapsedTimer sinceLastCapture;
    sinceLastCapture.start();
    if (!waitUntil([&] { return textsRead(library) >= count; }, 900))
        std::printf("(the captures' text was not all read after 15 minutes)\n");
    std::printf("text of %lld of %d captures read %.0f s after the last one\n",
                static_cast<long long>(textsRead(library)), count, sinceLastCapture.elapsed() / 1000.0);
    QThread::msleep(2000);
    app.printResidentParts("once their text is read");
    QElapsedTimer sinceRead;
    sinceRead.start();
    const qint64 keep = std::chrono::duration_cast<std::chrono::milliseconds>(X11ScreenCaptureService::keepAfterGrab).count();
    QThread::msleep(std::max<qint64>({0, keep + 2000 - sinceLastCapture.elapsed(), idle.count() - sinceRead.elapsed()}));
    memory.afterCaptures = app.residentMegabytes();
    app.printResidentParts("after the captures");
    return memory;
}

void measureLaunch(const QString &folder, int runs);
void measureHandover(const QString &folder, int runs);
void measureMemory(const QString &folder);

int measure(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    const int runs = bench::runsArgument(argc, argv, 7, 2);
    const QByteArray part = argc > 3 ? QByteArray(argv[3]) : QByteArray();
    QTemporaryDir folder;
    if (part.isEmpty() || part == "launch")
        measureLaunch(folder.path(), runs);
    if (part.isEmpty() || part == "handover")
        measureHandover(folder.path(), runs);
    if (part.isEmpty() || part == "memory")
        measureMemory(folder.path());
    return 0;
}

// The library of 10,000 records in `folder`, seeded once.
QString fullLibrary(const QString &folder)
{
    const QString full = folder + u"/full/Library"_qs;
    if (!QFileInfo::exists(LibraryDirectory(full).libraryFile()))
        seedLibrary(full);
    return full;
}

void measureLaunch(const QString &folder, int runs)
{
    const QString empty = folder + u"/empty/Library"_qs;
    const QString full = fullLibrary(folder);
    QDir().mkpath(empty);

    std::printf("launch to the first painted window, %d runs each (ms); of 10,000 records also launch to its\n"
                "thumbnails and the longest GUI-thread stall in the 3 s after the first paint\n", runs);
    std::printf("%4s %10s %10s %12s %8s %12s\n", "run", "empty", "10,000", "thumbnails", "stall", "empty stall");
    std::vector<double> emptyTimes, fullTimes, thumbnailTimes, stalls, emptyStalls;
    // The first of each warms the disk cache and lets the app settle the library.
    launchToFirstPaint(empty, folder + u"/home"_qs);
    launchToFirstPaint(full, folder + u"/home"_qs);
    for (int run = 1; run <= runs; ++run) {
        // Alternating order, so a drift of the machine's speed touches both.
        const bool emptyFirst = run % 2 == 1;
        const QString home = folder + u"/home"_qs;
        const Launch first = emptyFirst ? launch(empty, home, Afterwards::nothing) : launch(full, home, Afterwards::thumbnails);
        const Launch second = emptyFirst ? launch(full, home, Afterwards::thumbnails) : launch(empty, home, Afterwards::nothing);
        const Launch &ofFull = emptyFirst ? second : first;
        emptyTimes.push_back((emptyFirst ? first : second).firstPaint);
        fullTimes.push_back(ofFull.firstPaint);
        thumbnailTimes.push_back(ofFull.thumbnails);
        stalls.push_back(launch(full, home, Afterwards::stalls).longestStall);
        emptyStalls.push_back(launch(empty, home, Afterwards::stalls).longestStall);
        std::printf("%4d %10.1f %10.1f %12.1f %8.1f %12.1f\n", run, emptyTimes.back(), fullTimes.back(),
                    thumbnailTimes.back(), stalls.back(), emptyStalls.back());
        std::fflush(stdout);
    }
    std::printf("figure: launch_empty_ms %.1f\n", bench::median(emptyTimes));
    std::printf("figure: launch_10k_ms %.1f\n", bench::median(fullTimes));
    std::printf("figure: launch_10k_ratio_x %.2f\n", bench::median(fullTimes) / bench::median(emptyTimes));
    std::printf("figure: launch_10k_thumbnails_ms %.1f\n", bench::median(thumbnailTimes));
    std::printf("figure: launch_10k_thumbnails_vs_empty_x %.2f\n",
                bench::median(thumbnailTimes) / bench::median(emptyTimes));
    std::printf("figure: launch_10k_gui_stall_max_ms %.1f\n", bench::median(stalls));
    // The same with an empty library: what the machine's load alone costs a round trip.
    std::printf("reference: launch_empty_gui_stall_max_ms %.1f\n", bench::median(emptyStalls));
    std::fflush(stdout);
}

// From starting a launch of the app while it runs on `library` to that
// launch's exit, which must be a hand-over.
double secondLaunch(const QString &library, const QString &home)
{
    QProcess second;
    second.setProcessEnvironment(appEnvironment(library, home));
    second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    second.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    second.start(appPath(), {});
    if (!second.waitForFinished(30000) || second.exitStatus() != QProcess::NormalExit || second.exitCode() != 0)
        qFatal("the second launch did not hand over");
    return bench::msSince(timer);
}

void measureHandover(const QString &folder, int runs)
{
    const QString empty = folder + u"/empty/Library"_qs;
    const QString full = fullLibrary(folder);
    QDir().mkpath(empty);

    std::printf("a second launch while the app runs, from its start to its exit, %d runs each (ms)\n", runs);
    std::printf("%4s %10s %10s\n", "run", "empty", "10,000");
    // Both run at once, each with folders of its own, so the launches alternate.
    const QString emptyHome = folder + u"/home-handover-empty"_qs;
    const QString fullHome = folder + u"/home-handover-full"_qs;
    std::vector<std::unique_ptr<App>> running;
    for (const auto &[library, home] : {std::pair{empty, emptyHome}, std::pair{full, fullHome}}) {
        PaintWatch watch;
        running.push_back(std::make_unique<App>(library, home));
        if (!waitUntil([&] { return watch.somethingPainted(); }, 30))
            qFatal("the app showed no window");
    }
    QThread::msleep(2000); // past their start-up's own work
    // The first of each warms the disk cache.
    (void)secondLaunch(empty, emptyHome);
    (void)secondLaunch(full, fullHome);
    std::vector<double> emptyTimes, fullTimes;
    for (int run = 1; run <= runs; ++run) {
        const bool emptyFirst = run % 2 == 1;
        for (const bool ofEmpty : {emptyFirst, !emptyFirst}) {
            (ofEmpty ? emptyTimes : fullTimes).push_back(secondLaunch(ofEmpty ? empty : full, ofEmpty ? emptyHome : fullHome));
            QThread::msleep(300); // the running one opens its window again
        }
    }
    for (int run = 0; run < runs; ++run)
        std::printf("%4d %10.1f %10.1f\n", run + 1, emptyTimes[run], fullTimes[run]);
    std::printf("figure: second_launch_empty_ms %.1f\n", bench::median(emptyTimes));
    std::printf("figure: second_launch_10k_ms %.1f\n", bench::median(fullTimes));
    std::printf("figure: second_launch_10k_vs_empty_x %.2f\n", bench::median(fullTimes) / bench::median(emptyTimes));
    std::fflush(stdout);
}

void measureMemory(const QString &folder)
{
    const QString captures = folder + u"/captures/Library"_qs;
    QDir().mkpath(captures);
    const Memory memory = memoryAfterCaptures(captures, folder + u"/home-captures"_qs, 10,
                                              [](int) { return bench::uiScreen(); }, std::chrono::seconds(0));
    std::printf("figure: rss_settled_mb %.1f\n", memory.settled);
    std::printf("figure: rss_after_captures_mb %.1f\n", memory.afterCaptures);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--measure") == 0)
        return measure(argc, argv);
    QCoreApplication app(argc, argv);
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QHash<QByteArray, double> figures;
    return measureOnScreen(u"3840x2160"_qs, arguments, figures);
}
