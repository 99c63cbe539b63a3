// The app reading its captures' text, measured from outside: the real
// glimpsehold process (build/release/Glimpsehold/glimpsehold, or
// $GLIMPSEHOLD_APP) with folders of its own, on an Xvfb of its own, its
// captures taken through the shortcut as a person takes them. Without a tray
// its library window is open, as at a launch.
//   - peak: the app's peak resident memory (VmHWM) while it reads a fresh 4K
//     capture of the whole screen (the documentation page of bench/pages at
//     2×) and a fresh 1920×1080 one (an area dragged round the same page at
//     1×, shown in the screen's top-left corner), from the moment the app's
//     log says it begins to read each one's text until it says it has read
//     it, against the plain `tesseract` command's peak on the same two PNGs:
//     the larger of the app's two peaks against the larger of the command's
//     (ocr_app_peak_rss_ratio_x, the median of the runs). The peak while capturing, before that, is printed
//     beside: the selection overlay holds a 4K snapshot. Before its first
//     capture the app settles as it waits in the tray: past the start-up's
//     preparation of the capture memory and the time that is kept unused.
//   - long: 150 captures of a man page at 1920×1080 in a row. Beside the app
//     the plain command reads each PNG as soon as it is in the library, one
//     by one on one thread. When the command has taken 1.2× its own time
//     (from its first PNG to its last text), the texts the app has not read
//     yet (long_session_texts_unread; the app tells each text it reads in its
//     log, at debug level). Then, once all
//     are read, the app's resident memory against the same once the texts of
//     10 captures are read, in a session of its own
//     (rss_150_vs_10_captures_x).
//
// Run a Release build: build/release/bench/reading_in_app [runs] [peak|long]
// (both unless one is named; runs are the peak's). Needs Chromium, the
// tesseract command, man and xdotool. On a shared machine, set
// GLIMPSEHOLD_BENCH_DISPLAY to a display number of your own.

#include "platform/x11/X11ScreenCaptureService.h"

#include "BenchRuns.h"
#include "BrowserPage.h"
#include "PlainTesseract.h"
#include "RealApp.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

using namespace glimpsehold;
using namespace glimpsehold::bench;

namespace {

QString loadAverage()
{
    QFile file(u"/proc/loadavg"_qs);
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).section(u' ', 0, 2) : QString();
}

// The images of the library, oldest first.
QStringList originals(const QString &library)
{
    const QFileInfoList files =
        QDir(library + u"/Originals"_qs).entryInfoList({u"*.png"_qs}, QDir::Files, QDir::Time | QDir::Reversed);
    QStringList paths;
    for (const QFileInfo &file : files)
        paths << file.filePath();
    return paths;
}

// The image the last capture added to `library`, which held `before` ones.
QString newestOriginal(const QString &library, const QStringList &before)
{
    for (const QString &path : originals(library)) {
        if (!before.contains(path))
            return path;
    }
    qFatal("the capture's image is not in the library");
}

// The app's resident memory and its parts at the moment it was largest,
// looked at every few milliseconds from a thread of its own.
class ResidentWatch {
public:
    struct Sample {
        double total = 0, anonymous = 0, files = 0, shared = 0;
    };

    explicit ResidentWatch(const App &app) : m_app(app), m_thread([this] { run(); }) {}
    ~ResidentWatch()
    {
        m_stop = true;
        m_thread.join();
    }
    /// Forgets the largest so far.
    void restart()
    {
        const std::lock_guard lock(m_mutex);
        m_largest = {};
    }
    [[nodiscard]] Sample largest()
    {
        const std::lock_guard lock(m_mutex);
        return m_largest;
    }

private:
    void run()
    {
        while (!m_stop) {
            const Sample now{m_app.residentMegabytes(), m_app.residentMegabytes("RssAnon"),
                             m_app.residentMegabytes("RssFile"), m_app.residentMegabytes("RssShmem")};
            {
                const std::lock_guard lock(m_mutex);
                if (now.total > m_largest.total)
                    m_largest = now;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    const App &m_app;
    std::mutex m_mutex;
    Sample m_largest;
    std::atomic<bool> m_stop = false;
    std::thread m_thread;
};

// Drags an area on the screen with the pointer's first button, from `from` to `to`.
void drag(QPoint from, QPoint to)
{
    const auto number = [](int n) { return QString::number(n); };
    if (QProcess::execute(u"xdotool"_qs, {u"mousemove"_qs, number(from.x()), number(from.y()), u"mousedown"_qs,
                                          u"1"_qs, u"mousemove"_qs, number((from.x() + to.x()) / 2),
                                          number((from.y() + to.y()) / 2), u"mousemove"_qs, number(to.x()),
                                          number(to.y()), u"mouseup"_qs, u"1"_qs})
        != 0)
        qFatal("xdotool could not drag");
}

struct ReadingPeaks {
    double app4k = 0, app1080 = 0, plain4k = 0, plain1080 = 0;
};

// One fresh app: a 4K capture of the whole screen, then a 1920×1080 area,
// each read before the next; the peaks of the app and of the command.
ReadingPeaks readingPeaks(const QString &folder, const QString &page4k, const QString &page1080)
{
    const QImage fourK(page4k);
    QImage withSmallPage = fourK.copy();
    {
        QPainter p(&withSmallPage);
        p.drawImage(0, 0, QImage(page1080));
    }
    Desktop desktop(fourK);
    showDesktop(desktop);
    const QString library = folder + u"/Library"_qs;
    QDir().mkpath(library);

    PaintWatch watch;
    const QString textLog = folder + u"/app.log"_qs;
    App app(library, folder + u"/home"_qs, textLog);
    if (!waitUntil([&] { return watch.somethingPainted(); }, 30))
        qFatal("the app showed no window");
    // As it waits in the tray: past the start-up's preparation and its keep.
    const auto settled = X11ScreenCaptureService::prepareAfterStart + X11ScreenCaptureService::keepAfterGrab
        + std::chrono::seconds(3);
    QThread::sleep(std::chrono::duration_cast<std::chrono::seconds>(settled).count());
    app.printResidentParts("before the captures");
    ResidentWatch resident(app);
    ReadingPeaks peaks;
    // From the moment the app begins to read the capture's text until it has read it.
    const auto readAndNote = [&](int capture, const char *what, double &appPeak, double &plainPeak) {
        if (!waitUntil([&] { return textsBegunIn(textLog) >= capture; }, 120))
            qFatal("the text of the %s capture was not begun", what);
        const double capturing = app.residentMegabytes("VmHWM");
        app.resetPeak();
        resident.restart();
        if (!waitUntil([&] { return textsReadIn(textLog) >= capture; }, 120))
            qFatal("the text of the %s capture was not read", what);
        appPeak = app.residentMegabytes("VmHWM");
        QThread::msleep(500);
        const ResidentWatch::Sample largest = resident.largest();
        const QString image = originals(library).constLast();
        const std::optional<PlainRun> plain = runPlainTesseract(image, folder + u"/plain"_qs);
        if (!plain)
            qFatal("the tesseract command could not read %s", qPrintable(image));
        plainPeak = plain->peakMegabytes;
        std::printf("  %s (%dx%d): the app %.1f MB while capturing, %.1f MB while reading (at its largest: heap and "
                    "stacks %.1f, files %.1f, shared memory %.1f); tesseract %.1f MB\n",
                    what, QImage(image).width(), QImage(image).height(), capturing, appPeak, largest.anonymous,
                    largest.files, largest.shared, plainPeak);
        std::fflush(stdout);
    };

    app.resetPeak();
    captureThroughShortcut(watch, library, 1);
    readAndNote(1, "4K screen", peaks.app4k, peaks.plain4k);

    desktop.showImage(withSmallPage);
    QThread::msleep(300);
    QCoreApplication::processEvents();
    app.resetPeak();
    const std::size_t mappedBefore = watch.windowsMapped();
    press("ctrl+alt+super+s");
    if (!waitUntil([&] { return watch.windowsMapped() > mappedBefore; }, 10))
        qFatal("the chooser did not open");
    QThread::msleep(300);
    const std::size_t chooserMapped = watch.windowsMapped();
    press("a");
    if (!waitUntil([&] { return watch.windowsMapped() > chooserMapped; }, 10))
        qFatal("the selection overlay did not open");
    QThread::msleep(300);
    drag({0, 0}, {1920, 1080});
    if (!waitUntil([&] { return occurrences(library + u"/library.json"_qs, "\"storedFilename\"") >= 2; }, 60))
        qFatal("the area was not recorded");
    readAndNote(2, "1080p area", peaks.app1080, peaks.plain1080);
    return peaks;
}

void measurePeaks(const QString &folder, int runs)
{
    if (chromiumProgram().isEmpty() || tesseractProgram().isEmpty())
        qFatal("the peak needs chromium and the tesseract command");
    const QString page4k = folder + u"/page-4k.png"_qs, page1080 = folder + u"/page-1080.png"_qs;
    if (!renderPage(u"documentation.html"_qs, u"light"_qs, QSize(1920, 1080), 2, page4k)
        || !renderPage(u"documentation.html"_qs, u"light"_qs, QSize(1920, 1080), 1, page1080))
        qFatal("chromium did not render the documentation page");
    std::printf("peak resident memory while a 4K and a 1080p capture are read, %d runs (load %s)\n", runs,
                qPrintable(loadAverage()));
    std::vector<double> ratios, ratios4k, ratios1080;
    for (int run = 1; run <= runs; ++run) {
        std::printf("run %d\n", run);
        const ReadingPeaks peaks = readingPeaks(folder + u"/run%1"_qs.arg(run), page4k, page1080);
        ratios.push_back(std::max(peaks.app4k, peaks.app1080) / std::max(peaks.plain4k, peaks.plain1080));
        ratios4k.push_back(peaks.app4k / peaks.plain4k);
        ratios1080.push_back(peaks.app1080 / peaks.plain1080);
        std::printf("  ratio %.2f (4K alone %.2f, 1080p alone %.2f)\n", ratios.back(), ratios4k.back(),
                    ratios1080.back());
        std::fflush(stdout);
    }
    std::printf("load at the end: %s\n", qPrintable(loadAverage()));
    std::printf("reference: ocr_app_peak_rss_ratio_4k_x %.2f\n", median(ratios4k));
    std::printf("reference: ocr_app_peak_rss_ratio_1080p_x %.2f\n", median(ratios1080));
    std::printf("figure: ocr_app_peak_rss_ratio_x %.2f\n", median(ratios));
    std::fflush(stdout);
}

// The plain command beside the app: reads the images handed to it one by
// one, in the order they come, on a thread of its own.
class PlainReader {
public:
    explicit PlainReader(QString folder) : m_folder(std::move(folder)), m_thread([this] { run(); }) {}
    ~PlainReader()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_noMore = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    void read(const QString &image)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_waiting.push_back(image);
        }
        m_changed.notify_all();
    }
    /// Waits until every image handed over is read; its time from the start
    /// of the first to the end of the last, in seconds.
    double finish()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_waiting.empty() && !m_busy; });
        return std::chrono::duration<double>(m_lastEnd - m_firstStart).count();
    }
    [[nodiscard]] std::chrono::steady_clock::time_point firstStart()
    {
        const std::lock_guard lock(m_mutex);
        return m_firstStart;
    }
    [[nodiscard]] int failures() const { return m_failures; }
    [[nodiscard]] std::vector<double> times()
    {
        const std::lock_guard lock(m_mutex);
        return m_times;
    }

private:
    void run()
    {
        for (int n = 0;; ++n) {
            QString image;
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [this] { return !m_waiting.empty() || m_noMore; });
                if (m_waiting.empty())
                    return;
                image = m_waiting.front();
                m_waiting.pop_front();
                m_busy = true;
                if (n == 0)
                    m_firstStart = std::chrono::steady_clock::now();
            }
            const std::optional<PlainRun> plain = runPlainTesseract(image, m_folder + u"/plain"_qs);
            {
                const std::lock_guard lock(m_mutex);
                m_lastEnd = std::chrono::steady_clock::now();
                m_busy = false;
                if (plain)
                    m_times.push_back(plain->ms);
                else
                    ++m_failures;
            }
            m_changed.notify_all();
        }
    }

    QString m_folder;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<QString> m_waiting;
    bool m_busy = false;
    bool m_noMore = false;
    std::chrono::steady_clock::time_point m_firstStart, m_lastEnd;
    std::vector<double> m_times;
    std::atomic<int> m_failures = 0;
    std::thread m_thread;
};

// How many texts the app has read, looked at in its log every 20 ms from a
// thread of its own.
class ReadTexts {
public:
    explicit ReadTexts(QString textLog) : m_textLog(std::move(textLog)), m_thread([this] { run(); }) {}
    ~ReadTexts()
    {
        m_stop = true;
        m_thread.join();
    }
    /// The count as last seen at or before `moment`.
    [[nodiscard]] qsizetype at(std::chrono::steady_clock::time_point moment)
    {
        const std::lock_guard lock(m_mutex);
        qsizetype count = 0;
        for (const auto &[when, seen] : m_seen) {
            if (when > moment)
                break;
            count = seen;
        }
        return count;
    }
    /// When the count first reached `count`; none before.
    [[nodiscard]] std::optional<std::chrono::steady_clock::time_point> reached(qsizetype count)
    {
        const std::lock_guard lock(m_mutex);
        for (const auto &[when, seen] : m_seen) {
            if (seen >= count)
                return when;
        }
        return std::nullopt;
    }

private:
    void run()
    {
        while (!m_stop) {
            const qsizetype count = textsReadIn(m_textLog);
            {
                const std::lock_guard lock(m_mutex);
                if (m_seen.empty() || m_seen.back().second != count)
                    m_seen.emplace_back(std::chrono::steady_clock::now(), count);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    QString m_textLog;
    std::mutex m_mutex;
    std::vector<std::pair<std::chrono::steady_clock::time_point, qsizetype>> m_seen;
    std::atomic<bool> m_stop = false;
    std::thread m_thread;
};

struct Session {
    double residentOnceRead = 0;
    double residentIdle = 0;
    qsizetype unreadAtDeadline = -1;
};

// `count` captures of a man page in a row, scrolling between them; with
// `besideCommand` the plain command reads their images beside the app.
Session session(const QString &folder, int count, bool besideCommand)
{
    const ManPage page;
    const QSize size = QGuiApplication::primaryScreen()->size();
    Desktop desktop(page.screen(size, 20));
    showDesktop(desktop);
    const QString library = folder + u"/Library"_qs;
    QDir().mkpath(library);
    PaintWatch watch;
    const QString textLog = folder + u"/app.log"_qs;
    App app(library, folder + u"/home"_qs, textLog);
    if (!waitUntil([&] { return watch.somethingPainted(); }, 30))
        qFatal("the app showed no window");
    QThread::msleep(2000);
    app.printResidentParts("after start-up");

    std::optional<PlainReader> plain;
    if (besideCommand)
        plain.emplace(folder);
    ReadTexts texts(textLog);
    const auto firstCapture = std::chrono::steady_clock::now();
    for (int capture = 1; capture <= count; ++capture) {
        if (capture > 1) {
            desktop.showImage(page.screen(size, capture * 20));
            QElapsedTimer painting;
            painting.start();
            waitUntil([&] { return painting.elapsed() > 100; }, 1);
        }
        const QStringList before = originals(library);
        captureThroughShortcut(watch, library, capture);
        if (plain)
            plain->read(newestOriginal(library, before));
        QThread::msleep(500);
        if (capture % 25 == 0) {
            app.printResidentParts(qPrintable(u"after capture %1 (texts read: %2)"_qs.arg(capture).arg(textsReadIn(textLog))));
            std::fflush(stdout);
        }
    }
    const auto lastCapture = std::chrono::steady_clock::now();
    const auto seconds = [](auto from, auto to) { return std::chrono::duration<double>(to - from).count(); };
    std::printf("%d captures in %.0f s\n", count, seconds(firstCapture, lastCapture));

    Session result;
    if (plain) {
        const double own = plain->finish();
        const std::vector<double> times = plain->times();
        const auto deadline = plain->firstStart() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                        std::chrono::duration<double>(1.2 * own));
        while (std::chrono::steady_clock::now() < deadline + std::chrono::milliseconds(100))
            QThread::msleep(100);
        result.unreadAtDeadline = count - texts.at(deadline);
        std::printf("the command: %zu images in %.0f s (a median of %.0f ms each, %d failed); at 1.2× that, "
                    "%.0f s after the first capture, the app had read %lld texts\n",
                    times.size(), own, times.empty() ? 0.0 : median(times), plain->failures(),
                    seconds(firstCapture, deadline), static_cast<long long>(texts.at(deadline)));
    }
    if (!waitUntil([&] { return textsReadIn(textLog) >= count; }, 900))
        std::printf("(the captures' text was not all read after 15 minutes)\n");
    if (const auto allRead = texts.reached(count))
        std::printf("all %d texts read %.0f s after the first capture, %.0f s after the last\n", count,
                    seconds(firstCapture, *allRead), seconds(lastCapture, *allRead));
    QThread::msleep(2000);
    result.residentOnceRead = app.residentMegabytes();
    app.printResidentParts("once all texts are read");
    std::fflush(stdout);
    // Past every quiet spell after which the app gives memory back.
    QThread::sleep(40);
    result.residentIdle = app.residentMegabytes();
    app.printResidentParts("40 s later");
    std::fflush(stdout);
    return result;
}

void measureLongSession(const QString &folder)
{
    if (tesseractProgram().isEmpty())
        qFatal("the long session needs the tesseract command");
    std::printf("a session of 10 captures (load %s)\n", qPrintable(loadAverage()));
    const Session ten = session(folder + u"/ten"_qs, 10, false);
    std::printf("a session of 150 captures, the tesseract command beside the app (load %s)\n",
                qPrintable(loadAverage()));
    const Session long150 = session(folder + u"/long"_qs, 150, true);
    std::printf("load at the end: %s\n", qPrintable(loadAverage()));
    std::printf("reference: rss_10_captures_read_mb %.1f\n", ten.residentOnceRead);
    std::printf("reference: rss_150_captures_read_mb %.1f\n", long150.residentOnceRead);
    std::printf("reference: rss_150_vs_10_captures_idle_x %.2f\n", long150.residentIdle / ten.residentIdle);
    std::printf("figure: long_session_texts_unread %lld\n", static_cast<long long>(long150.unreadAtDeadline));
    std::printf("figure: rss_150_vs_10_captures_x %.2f\n", long150.residentOnceRead / ten.residentOnceRead);
    std::fflush(stdout);
}

int measure(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    const int runs = runsArgument(argc, argv, 3, 2);
    const QByteArray part = argc > 3 ? QByteArray(argv[3]) : QByteArray();
    QTemporaryDir folder;
    if (part == "peak")
        measurePeaks(folder.path(), runs);
    else if (part == "long")
        measureLongSession(folder.path());
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--measure") == 0)
        return measure(argc, argv);
    QCoreApplication app(argc, argv);
    const QString runs = argc > 1 ? QString::fromLocal8Bit(argv[1]) : u"3"_qs;
    const QString part = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    QHash<QByteArray, double> figures;
    int result = 0;
    if (part.isEmpty() || part == u"peak")
        result = measureOnScreen(u"3840x2160"_qs, {runs, u"peak"_qs}, figures);
    if (result == 0 && (part.isEmpty() || part == u"long"))
        result = measureOnScreen(u"1920x1080"_qs, {runs, u"long"_qs}, figures);
    return result;
}
