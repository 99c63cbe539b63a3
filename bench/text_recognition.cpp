// Text recognition: what a user waits for before a new screenshot's text can
// be copied, how much of it is right, and what the index costs the interface.
// In one run:
//   - real screens: a documentation page (bench/pages) rendered by headless
//     Chromium, light and dark, at 1920×1080, 2880×1800 (2×), 3840×2160 (2×)
//     and 3840×2160 (1.5×), and a code editor, a team chat, a terminal, a
//     terminal of two panes of small text, a settings window and a file
//     manager's icon view at 1920×1080 and 3840×2160 (2×), light and dark;
//     each read by our recognizer and by the plain
//     `tesseract` command side by side, at the same time, several times, with
//     every other core kept busy as a user's machine is: the share of the page's visible words each
//     reads back, the time each takes (median, and the median of the per-run
//     ratios; the median page's and the worst page's), and for the 4K pages
//     the peak resident memory of each (this process, model loaded, against
//     the command's). Skipped, with a note, when Chromium or the tesseract
//     command is missing;
//   - a burst: ten 4K screens added at once to a coordinator with the real
//     recognizer, until all ten texts are in the index, against the command
//     reading the same ten one after another, other cores busy;
//   - a 3840×2160 HiDPI screenshot with about 40 lines of UI text, and a
//     2880×1800 dark-mode one, drawn here: the time to recognise each (median
//     of several runs, on a background thread as in the app but at normal
//     priority) and the share of the drawn words read back exactly;
//   - a 5,000-entry index: how long the GUI thread is held by one save (the
//     write itself runs on the writer's thread), and how long that write takes;
//   - a relaunch over 5,000 unchanged images: how long start() holds the GUI
//     thread, how many images it recognises and whether it rewrites the index.
//
// Run a Release build: build/release/bench/text_recognition [runs] [--only=PAGE]
//   --only=PAGE             only the real screens whose name contains PAGE
//   --keep=DIR              writes the real screens and their words into DIR, reads nothing
//   --read=DIR              reads the screens kept in DIR with ours alone, once each: the words
//                           read and missed, and the text beside each screen (NAME.ours.txt)
//   --write-test-pages=DIR  writes the recognizer tests' page crops and their words
//
// The machine's load is printed with the figures: compare ratios from one run.

#include "persistence/TextIndexStore.h"
#include "platform/process/MemoryArenas.h"
#include "persistence/TextIndexWriter.h"
#include "platform/settings/MemoryUserDefaults.h"
#include "services/library/ExportWriter.h"
#include "services/images/PNGWriter.h"
#include "services/text/TesseractTextRecognizer.h"
#include "services/text/TextRecognitionCoordinator.h"

#include "BenchRuns.h"
#include "BrowserPage.h"
#include "PlainTesseract.h"
#include "../tests/support/WordRecall.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <thread>
#include <vector>

using namespace glimpsehold;
using namespace glimpsehold::bench;

namespace {

const QStringList uiLines = {
    u"File Edit View Window Help"_qs, u"Inbox Saved Recent Folders"_qs, u"Screenshot 2026-01-12 at 09.41.07"_qs,
    u"Name Screenshot"_qs, u"Save to Desktop"_qs, u"Choose another folder"_qs,
    u"The quick brown fox jumps over the lazy dog"_qs, u"Quarterly revenue grew by twelve percent"_qs,
    u"Meeting notes for Tuesday afternoon"_qs, u"Open in File Manager"_qs, u"Copy Text"_qs, u"Move to Trash"_qs,
    u"Undo removal"_qs, u"Settings General Appearance Shortcuts"_qs, u"Recognize text in screenshots"_qs,
    u"Keyboard shortcut Ctrl Alt Super"_qs, u"Terminal build finished without errors"_qs,
    u"Downloads Documents Pictures Music"_qs, u"Project status: on track"_qs, u"Last updated yesterday at noon"_qs,
    u"Search folders and files"_qs, u"Invoice number 48213 due March"_qs, u"Please review the attached report"_qs,
    u"Deploy the release candidate tonight"_qs, u"Battery charging ninety percent"_qs,
    u"Wireless network connected"_qs, u"Calendar reminder dentist appointment"_qs,
    u"Weather forecast sunny and warm"_qs, u"Commit message fix crash on launch"_qs,
    u"Pull request approved by reviewer"_qs, u"Temperature sensor reading stable"_qs,
    u"Customer support ticket closed"_qs, u"Library window status bar"_qs, u"Export finished successfully"_qs,
    u"Welcome back to your workspace"_qs, u"Volume muted brightness high"_qs, u"Shared album vacation photos"_qs,
    u"Storage almost full delete files"_qs, u"Password changed two minutes ago"_qs, u"Sign out of this account"_qs,
};

// A window with a sidebar and 13-point text at twice the scale, as a HiDPI
// screen shows it.
QImage screenshot(int width, int height, bool isDark)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(isDark ? QColor(30, 30, 32) : QColor(246, 246, 248));
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont font(u"DejaVu Sans"_qs);
    font.setPixelSize(26);
    p.setFont(font);
    p.fillRect(0, 0, width / 5, height, isDark ? QColor(44, 44, 48) : QColor(228, 228, 232));
    const int step = height / int(uiLines.size() + 2);
    for (int i = 0; i < uiLines.size(); ++i) {
        const int x = i % 3 == 0 ? 26 : width / 5 + 52 + (i % 2) * width / 3;
        const bool isLink = i % 7 == 3;
        p.setPen(isLink ? (isDark ? QColor(120, 170, 255) : QColor(0, 90, 200))
                        : (isDark ? QColor(230, 230, 230) : QColor(20, 20, 20)));
        p.drawText(x, 52 + i * step, uiLines[i]);
    }
    return image;
}

// Every word drawn on the screens above.
QStringList drawnWords()
{
    return test::wordsOf(uiLines.join(u'\n'));
}

// CPU time of this thread: what the work costs whatever else the machine runs.
double threadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

TextIndexEntry entry(const QUuid &id, int index, qint64 size, const QDateTime &modifiedAt, const QString &sha256)
{
    const QDateTime day(QDate(2026, 1, 1), QTime(9, 0), Qt::UTC);
    return {id, TextIndexEntry::State::done,
            uiLines[index % uiLines.size()] + u'\n' + uiLines[(index + 7) % uiLines.size()] + u'\n'
                + uiLines[(index + 13) % uiLines.size()],
            size, modifiedAt, sha256, TesseractTextRecognizer::currentRevision, 1, std::nullopt, day.addSecs(index)};
}

// The real screens: the documentation page at each screen size, and pages
// of other kinds at 1080p and at 4K (2×), each in both colour schemes.
struct RealScreen {
    QString name;
    QString page; // in bench/pages
    QSize window; // in CSS pixels
    double scale;
    QString scheme;
};

QList<RealScreen> realScreens()
{
    const struct {
        const char *name;
        QSize window;
        double scale;
    } sizes[] = {{"1920x1080", {1920, 1080}, 1}, {"2880x1800 at 2x", {1440, 900}, 2},
                 {"4K at 2x", {1920, 1080}, 2}, {"4K at 1.5x", {2560, 1440}, 1.5}};
    QList<RealScreen> screens;
    for (const auto &size : sizes)
        for (const QString &scheme : {u"light"_qs, u"dark"_qs})
            screens.append({QString::fromLatin1(size.name) + u' ' + scheme, u"documentation.html"_qs, size.window,
                            size.scale, scheme});
    for (const char *page : {"code-editor", "chat", "terminal", "terminal-panes", "settings", "file-manager"})
        for (const auto &size : {sizes[0], sizes[2]})
            for (const QString &scheme : {u"light"_qs, u"dark"_qs})
                screens.append({QString::fromLatin1(page) + u' ' + QString::fromLatin1(size.name) + u' ' + scheme,
                                QString::fromLatin1(page) + u".html"_qs, size.window, size.scale, scheme});
    return screens;
}

struct Timed {
    QString text;
    double ms = 0, cpuMs = 0;
};

// recognizeNow() on the calling thread, timed.
Timed readTimed(const TesseractTextRecognizer &recognizer, const QString &path)
{
    Timed result;
    QElapsedTimer timer;
    timer.start();
    const double cpuStart = threadCpuMs();
    result.text = recognizer.recognizeNow(path);
    result.cpuMs = threadCpuMs() - cpuStart;
    result.ms = double(timer.nsecsElapsed()) / 1e6;
    return result;
}

// recognizeNow() on a background thread, as the app reads images.
Timed readInBackground(const TesseractTextRecognizer &recognizer, const QString &path)
{
    Timed result;
    std::thread background([&] { result = readTimed(recognizer, path); });
    background.join();
    return result;
}

// Every core but `free` kept busy by a thread spinning at normal priority, as
// other programs keep a user's machine busy, for as long as it lives.
class BusyCores {
public:
    explicit BusyCores(int free = 1)
    {
        for (int core = free; core < std::max(free, QThread::idealThreadCount()); ++core)
            m_threads.emplace_back([this] {
                while (!m_stop.load(std::memory_order_relaxed)) {
                }
            });
    }
    ~BusyCores()
    {
        m_stop = true;
        for (std::thread &thread : m_threads)
            thread.join();
    }
    [[nodiscard]] int count() const { return int(m_threads.size()); }

private:
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;
};

// This process's resident memory of the kind `field` of /proc/self/status, in megabytes.
double residentMegabytes(const QByteArray &field)
{
    QFile status(u"/proc/self/status"_qs);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').first().toDouble() / 1024;
    }
    return -1;
}

// Starts measuring this process's peak resident memory afresh.
void resetPeakMemory()
{
    QFile clear(u"/proc/self/clear_refs"_qs);
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

QString loadAverage()
{
    QFile file(u"/proc/loadavg"_qs);
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).section(u' ', 0, 2) : u"?"_qs;
}

// Reads every real screen with ours and with the tesseract command, side by
// side, `runs` times, and prints what each read and how long it took.
void readRealScreens(const TesseractTextRecognizer &recognizer, const QTemporaryDir &dir, int runs,
                     const QString &only, const QString &keep)
{
    if (chromiumProgram().isEmpty() || tesseractProgram().isEmpty()) {
        std::printf("real screens skipped: %s not installed (Debian's chromium and tesseract-ocr)\n",
                    chromiumProgram().isEmpty() ? "chromium is" : "the tesseract command is");
        return;
    }
    struct Page {
        RealScreen screen;
        RenderedPage rendered;
        QStringList truth;
    };
    QList<Page> pages;
    for (const RealScreen &screen : realScreens()) {
        if (!screen.name.contains(only))
            continue;
        const QString path = dir.filePath(QString(screen.name).replace(u' ', u'-') + u".png"_qs);
        const std::optional<RenderedPage> rendered =
            renderPage(screen.page, screen.scheme, screen.window, screen.scale, path);
        if (!rendered) {
            std::printf("%s: Chromium did not render the page\n", qPrintable(screen.name));
            continue;
        }
        const QStringList visible = rendered->wordsInside(QRect(QPoint(), screen.window * screen.scale));
        pages.append({screen, *rendered, test::wordsOf(visible.join(u' '))});
        if (!keep.isEmpty()) {
            const QString kept = QDir(keep).filePath(QFileInfo(path).completeBaseName());
            QFile words(kept + u".txt"_qs);
            QFile::remove(kept + u".png"_qs);
            if (!QFile::copy(path, kept + u".png"_qs) || !words.open(QIODevice::WriteOnly | QIODevice::Truncate)
                || words.write(pages.last().truth.join(u' ').toUtf8() + '\n') < 0)
                std::printf("%s: could not be kept in %s\n", qPrintable(screen.name), qPrintable(keep));
        }
    }
    if (!keep.isEmpty())
        return;
    // The command's own start-up (process, libraries, model), measured on a
    // tiny image: our recognizer keeps its model loaded, so this part of the
    // command's time is shown apart.
    const QString tiny = dir.filePath(u"tiny.png"_qs);
    QImage blank(64, 32, QImage::Format_RGB32);
    blank.fill(Qt::white);
    blank.save(tiny);
    // Ours and the command read each image side by side, at the same time,
    // each on a core of its own with every other core busy: the machine's
    // speed changes from one minute to the next (other builds, the host), and
    // readers that took turns met different machines, so that the ratio of
    // one run to the next swung from 1.3 to 1.9. Whichever finishes first
    // spins until the other is done, so that the other meets the same load
    // to the end.
    const BusyCores busy(2);
    std::printf("\nReal screens, %d runs each, ours and the command side by side, %d other cores kept busy, "
                "machine load %s at the start\n",
                runs, busy.count(), qPrintable(loadAverage()));
    double worstAccuracy = 100;
    std::vector<double> pageSpeedups;
    std::optional<double> worstPeakRatio;
    for (const Page &page : pages) {
        std::vector<double> ours, oursCpu, plain, plainCpu, startUp, ratios, workRatios, oursPeak, plainPeak;
        QString oursText, plainText;
        for (int run = 0; run < runs; ++run) {
            std::optional<PlainRun> plainRun;
            Timed oursRun;
            const QString output = dir.filePath(u"plain"_qs);
            MemoryArenas::releaseFreeMemory(); // as the app does after each image
            resetPeakMemory();
            std::atomic<bool> oursDone{false}, plainDone{false};
            std::thread oursThread([&] {
                oursRun = readTimed(recognizer, page.rendered.screenshotPath);
                oursDone = true;
                while (!plainDone.load(std::memory_order_relaxed)) {
                }
            });
            plainRun = runPlainTesseract(page.rendered.screenshotPath, output);
            plainDone = true;
            while (!oursDone.load(std::memory_order_relaxed)) {
            }
            oursThread.join();
            oursPeak.push_back(residentMegabytes("VmHWM"));
            const std::optional<PlainRun> idle = runPlainTesseract(tiny, output);
            if (!plainRun || !idle) {
                std::printf("%s: the tesseract command failed\n", qPrintable(page.screen.name));
                return;
            }
            oursText = oursRun.text;
            plainText = plainRun->text;
            ours.push_back(oursRun.ms);
            oursCpu.push_back(oursRun.cpuMs);
            plain.push_back(plainRun->ms);
            plainCpu.push_back(plainRun->cpuMs);
            plainPeak.push_back(plainRun->peakMegabytes);
            startUp.push_back(idle->ms);
            ratios.push_back(plainRun->ms / oursRun.ms);
            workRatios.push_back((plainRun->ms - idle->ms) / oursRun.ms);
        }
        const test::WordRecall oursRecall = test::wordRecall(page.truth, oursText);
        const test::WordRecall plainRecall = test::wordRecall(page.truth, plainText);
        std::printf("%-22s %3d words | ours %5.1f %% %5.0f ms (CPU %5.0f) | tesseract %5.1f %% %5.0f ms (CPU %5.0f, "
                    "start-up %3.0f) | x%.2f, x%.2f without its start-up; our time x%.2f of its\n",
                    qPrintable(page.screen.name), oursRecall.total, oursRecall.percent(), median(ours),
                    median(oursCpu), plainRecall.percent(), median(plain), median(plainCpu), median(startUp),
                    median(ratios), median(workRatios), 1 / median(ratios));
        if (!plainRecall.missed.isEmpty())
            std::printf("    tesseract missed: %s\n", qPrintable(plainRecall.missed.join(u' ')));
        std::printf("    peak resident memory: ours %.0f MB, tesseract %.0f MB\n", median(oursPeak), median(plainPeak));
        if (!oursRecall.missed.isEmpty())
            std::printf("    ours missed: %s\n", qPrintable(oursRecall.missed.join(u' ')));
        worstAccuracy = std::min(worstAccuracy, oursRecall.percent());
        pageSpeedups.push_back(median(ratios));
        if (page.screen.window * page.screen.scale == QSize(3840, 2160)) {
            const double ratio = median(oursPeak) / median(plainPeak);
            worstPeakRatio = std::max(worstPeakRatio.value_or(ratio), ratio);
        }
    }
    std::printf("machine load %s at the end\n", qPrintable(loadAverage()));
    if (pages.isEmpty())
        return;
    // The slower of the 4K screen's two colour schemes.
    // Our time against the command's on the page where it is longest: how
    // much later than the command's a page's text can be copied at worst.
    std::printf("figure: ocr_worst_page_time_x %.2f\n",
                1 / *std::min_element(pageSpeedups.begin(), pageSpeedups.end()));
    std::printf("figure: ocr_speedup_x %.2f\n", median(pageSpeedups)); // the median page
    // The 4K page that holds the most against the command.
    if (worstPeakRatio)
        std::printf("figure: ocr_peak_rss_ratio_x %.2f\n", *worstPeakRatio);
    std::printf("figure: ocr_real_word_accuracy_pct %.1f\n", worstAccuracy);
}

// Reads the screens --keep wrote into `folder` with ours alone, once each
// (a given image always reads the same), and prints the share of each one's
// words, what it missed and its processor time; writes what it read beside
// each screen. A quick look at what a change does to the words.
int readKeptScreens(const TesseractTextRecognizer &recognizer, const QString &folder, const QString &only)
{
    const QDir dir(folder);
    double worst = 100;
    int found = 0, total = 0;
    for (const QString &name : dir.entryList({u"*.png"_qs}, QDir::Files, QDir::Name)) {
        const QString base = QFileInfo(name).completeBaseName();
        if (!base.contains(only))
            continue;
        QFile words(dir.filePath(base + u".txt"_qs));
        if (!words.open(QIODevice::ReadOnly))
            continue;
        const QStringList truth = test::wordsOf(QString::fromUtf8(words.readAll()));
        const Timed read = readInBackground(recognizer, dir.filePath(name));
        QFile text(dir.filePath(base + u".ours.txt"_qs));
        if (text.open(QIODevice::WriteOnly | QIODevice::Truncate))
            text.write(read.text.toUtf8() + '\n');
        const test::WordRecall recall = test::wordRecall(truth, read.text);
        std::printf("%-34s %3d words | ours %5.1f %% (%3d missed) CPU %5.0f ms\n    missed: %s\n", qPrintable(base),
                    recall.total, recall.percent(), recall.total - recall.found, read.cpuMs,
                    qPrintable(recall.missed.join(u' ')));
        std::fflush(stdout);
        worst = std::min(worst, recall.percent());
        found += recall.found;
        total += recall.total;
    }
    std::printf("worst page %.1f %%, all pages %d of %d words\n", worst, found, total);
    return 0;
}

// The recognizer tests' real pages: crops of the documentation page where
// links, inline code, a note, headings, code and a caption meet, of the
// dark terminal's listing, the dark chat's sidebar and messages, the
// settings window's sidebar and rows, the file manager's grid and the
// terminal's process table (light and dark), and the words wholly inside each crop.
int writeTestPages(const QString &folder)
{
    if (chromiumProgram().isEmpty()) {
        std::fprintf(stderr, "chromium is not installed\n");
        return 1;
    }
    const struct {
        const char *name;
        const char *page;
        const char *scheme;
        double scale;
        QRect crop; // in CSS pixels
    } crops[] = {{"documentation-dark", "documentation.html", "dark", 1, {300, 340, 520, 560}},
                 {"documentation-light", "documentation.html", "light", 1, {300, 340, 520, 560}},
                 {"documentation-dark-2x-headings", "documentation.html", "dark", 2, {300, 920, 560, 150}},
                 {"terminal-dark", "terminal.html", "dark", 1, {0, 0, 800, 420}},
                 {"chat-dark", "chat.html", "dark", 1, {0, 0, 720, 480}},
                 {"settings-light-sidebar", "settings.html", "light", 1, {0, 0, 300, 760}},
                 {"settings-dark", "settings.html", "dark", 1, {0, 0, 1100, 600}},
                 {"file-manager-light", "file-manager.html", "light", 1, {0, 0, 1920, 160}},
                 {"terminal-panes-light", "terminal-panes.html", "light", 1, {0, 0, 960, 420}},
                 {"terminal-panes-dark", "terminal-panes.html", "dark", 1, {0, 0, 960, 420}}};
    QTemporaryDir dir;
    for (const auto &crop : crops) {
        const std::optional<RenderedPage> page =
            renderPage(QString::fromLatin1(crop.page), QString::fromLatin1(crop.scheme), {1920, 1080}, crop.scale,
                       dir.filePath(u"page.png"_qs));
        if (!page)
            return 1;
        const QRect area(crop.crop.topLeft() * crop.scale, crop.crop.size() * crop.scale);
        const QString base = QDir(folder).filePath(QString::fromLatin1(crop.name));
        QFile words(base + u".txt"_qs);
        if (!QImage(page->screenshotPath).copy(area).save(base + u".png"_qs, "png", 0)
            || !words.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || words.write(page->wordsInside(area).join(u' ').toUtf8() + '\n') < 0)
            return 1;
    }
    return 0;
}

// Ten 4K screens added to the library at once, as a burst of captures is:
// the time until all ten texts are in the index, against the tesseract
// command reading the same ten images one after another, other cores busy.
void measureBurst(const QTemporaryDir &dir)
{
    if (tesseractProgram().isEmpty())
        return;
    QStringList sources;
    for (const char *name : {"4K-at-2x-light", "4K-at-2x-dark", "4K-at-1.5x-light", "4K-at-1.5x-dark"}) {
        if (const QString path = dir.filePath(QString::fromLatin1(name) + u".png"_qs); QFileInfo::exists(path))
            sources << path;
    }
    if (sources.isEmpty()) {
        for (const bool isDark : {false, true}) {
            sources << dir.filePath(u"burst-%1.png"_qs.arg(isDark));
            PNGWriter::write(screenshot(3840, 2160, isDark), sources.last());
        }
    }
    QTemporaryDir folder;
    const LibraryDirectory directory(folder.path());
    directory.createIfNeeded();
    QList<ScreenshotRecord> records;
    for (int i = 0; i < 10; ++i) {
        ScreenshotRecord record;
        record.id = QUuid::createUuid();
        record.createdAt = QDateTime(QDate(2026, 1, 1), QTime(9, 0), Qt::UTC).addSecs(i);
        record.storedFilename = record.id.toString(QUuid::WithoutBraces) + u".png"_qs;
        QFile::copy(sources[i % sources.size()], directory.originalURL(record));
        records.append(record);
    }
    const BusyCores busy;
    QElapsedTimer plainTimer;
    plainTimer.start();
    for (const ScreenshotRecord &record : std::as_const(records)) {
        if (!runPlainTesseract(directory.originalURL(record), dir.filePath(u"burst"_qs))) {
            std::printf("burst: the tesseract command failed\n");
            return;
        }
    }
    const double plainMs = bench::msSince(plainTimer);

    auto recognizer = std::make_shared<TesseractTextRecognizer>();
    const QString warmUp = dir.filePath(u"burst-warm-up.png"_qs);
    PNGWriter::write(screenshot(400, 200, false), warmUp);
    (void)recognizer->recognizeNow(warmUp); // the app's model is loaded long before a burst
    VirtualClock clock;
    TextRecognitionCoordinator coordinator(
        {[&] { return records; },
         [&](const QUuid &id) -> std::optional<ScreenshotRecord> {
             for (const ScreenshotRecord &record : std::as_const(records))
                 if (record.id == id)
                     return record;
             return std::nullopt;
         },
         directory},
        recognizer, PreferenceStore(std::make_shared<MemoryUserDefaults>()), clock);
    QList<QUuid> ids;
    for (const ScreenshotRecord &record : std::as_const(records))
        ids.append(record.id);
    QElapsedTimer oursTimer;
    oursTimer.start();
    coordinator.enqueue(ids);
    while (coordinator.entries().size() < records.size())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const double oursMs = bench::msSince(oursTimer);
    std::printf("\nburst of ten 4K screens, %d other cores busy: all texts in the index after %.0f ms; the "
                "command one after another %.0f ms\n",
                busy.count(), oursMs, plainMs);
    std::printf("figure: ocr_burst_10_ratio_x %.2f\n", oursMs / plainMs);
}

class CountingRecognizer final : public TextRecognizer {
public:
    int calls = 0;
    int revision() const override { return TesseractTextRecognizer::currentRevision; }
    QCoro::Task<QString> recognizeText(QString) override
    {
        ++calls;
        co_return QString();
    }
};

} // namespace

int main(int argc, char **argv)
{
    MemoryArenas::useOneArena(); // as the app does
    bench::offscreenUnlessNamed();
    QGuiApplication app(argc, argv);
    int runs = 7;
    QString only, keep, read;
    for (const QString &argument : QCoreApplication::arguments().mid(1)) {
        if (argument.startsWith(u"--write-test-pages="_qs))
            return writeTestPages(argument.section(u'=', 1));
        if (argument.startsWith(u"--only="_qs))
            only = argument.section(u'=', 1);
        else if (argument.startsWith(u"--keep="_qs))
            keep = argument.section(u'=', 1);
        else if (argument.startsWith(u"--read="_qs))
            read = argument.section(u'=', 1);
        else
            runs = std::max(1, argument.toInt());
    }
    QTemporaryDir dir;

    // Recognition.
    TesseractTextRecognizer recognizer;
    const QString warmUp = dir.filePath(u"warm-up.png"_qs);
    PNGWriter::write(screenshot(400, 200, false), warmUp);
    (void)recognizer.recognizeNow(warmUp); // loads the model once, as the app does
    if (!read.isEmpty())
        return readKeptScreens(recognizer, read, only);
    readRealScreens(recognizer, dir, runs, only, keep);
    if (!only.isEmpty() || !keep.isEmpty())
        return 0;
    measureBurst(dir);

    std::printf("\nDrawn screens, %d runs each\n", runs);
    const QStringList drawn = drawnWords();
    int drawnTotal = 0, foundTotal = 0;
    const struct {
        const char *figure;
        int width, height;
        bool isDark;
    } screens[] = {{"ocr_4k_ms", 3840, 2160, false}, {"ocr_dark_ms", 2880, 1800, true}};
    for (const auto &screen : screens) {
        const QString path = dir.filePath(QString::fromLatin1(screen.figure) + u".png"_qs);
        PNGWriter::write(screenshot(screen.width, screen.height, screen.isDark), path); // as captures are stored
        std::vector<double> times, cpuTimes;
        QString text;
        for (int run = 0; run < runs; ++run) {
            const Timed timed = readInBackground(recognizer, path);
            text = timed.text;
            times.push_back(timed.ms);
            cpuTimes.push_back(timed.cpuMs);
        }
        const test::WordRecall recall = test::wordRecall(drawn, text);
        drawnTotal += recall.total;
        foundTotal += recall.found;
        std::printf("%dx%d%s: %.0f ms (%.0f ms of CPU), %d of %d drawn words read back\n", screen.width,
                    screen.height, screen.isDark ? " dark" : "", median(times), median(cpuTimes), recall.found,
                    recall.total);
        std::printf("figure: %s %.0f\n", screen.figure, median(times));
    }
    std::printf("figure: ocr_word_accuracy_pct %.1f\n", 100.0 * foundTotal / drawnTotal);

    // One save of a 5,000-entry index.
    constexpr int entryCount = 5000;
    {
        QTemporaryDir library;
        const TextIndexStore store{LibraryDirectory(library.path())};
        TextIndexStore::Index index;
        const QDateTime modified(QDate(2026, 1, 1), QTime(8, 0), Qt::UTC);
        for (int i = 0; i < entryCount; ++i) {
            const QUuid id = QUuid::createUuid();
            index.insert(id, entry(id, i, 400'000 + i, modified, QString(64, u'c')));
        }
        VirtualClock clock;
        TextIndexWriter writer(store, clock);
        std::vector<double> blocked, written;
        for (int run = 0; run < runs; ++run) {
            QElapsedTimer timer;
            timer.start();
            writer.save(index);                         // the change
            clock.advance(TextIndexWriter::defaultInterval); // its write starts
            const QUuid id = QUuid::createUuid();         // the next result detaches the shared index
            index.insert(id, entry(id, run, 1, modified, QString(64, u'd')));
            blocked.push_back(double(timer.nsecsElapsed()) / 1e6);
            writer.waitForWrites();
            written.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        std::printf("5,000-entry index (%lld bytes): GUI thread held %.2f ms, written in %.0f ms off it\n",
                    QFileInfo(store.file()).size(), median(blocked), median(written));
        std::printf("figure: index_save_block_ms %.2f\n", median(blocked));
    }

    // A relaunch over 5,000 unchanged images.
    {
        QTemporaryDir folder;
        const LibraryDirectory directory(folder.path());
        directory.createIfNeeded();
        QList<ScreenshotRecord> records;
        TextIndexStore::Index index;
        for (int i = 0; i < entryCount; ++i) {
            ScreenshotRecord record;
            record.id = QUuid::createUuid();
            record.createdAt = QDateTime(QDate(2026, 1, 1), QTime(9, 0), Qt::UTC).addSecs(i);
            record.storedFilename = record.id.toString(QUuid::WithoutBraces) + u".png"_qs;
            const QString path = directory.originalURL(record);
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly))
                return 1;
            file.write(QByteArray::number(i).repeated(100));
            file.close();
            const QFileInfo info(path);
            index.insert(record.id, entry(record.id, i, info.size(), info.lastModified().toUTC(),
                                          ExportWriter::sha256OfFile(path).value()));
            records.append(record);
        }
        const TextIndexStore store{directory};
        store.save(index);
        const QDateTime indexWritten = QFileInfo(store.file()).lastModified();
        auto counting = std::make_shared<CountingRecognizer>();
        VirtualClock clock;
        TextRecognitionCoordinator coordinator(
            {[&] { return records; },
             [&](const QUuid &id) -> std::optional<ScreenshotRecord> {
                 const auto found = std::find_if(records.cbegin(), records.cend(),
                                                 [&](const ScreenshotRecord &r) { return r.id == id; });
                 return found == records.cend() ? std::nullopt : std::optional(*found);
             },
             directory},
            counting, PreferenceStore(std::make_shared<MemoryUserDefaults>()), clock);
        QElapsedTimer timer;
        timer.start();
        coordinator.start();
        const double startMs = double(timer.nsecsElapsed()) / 1e6;
        while (coordinator.pendingCount() > 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        clock.advance(std::chrono::minutes(1));
        coordinator.finishWriting();
        const bool rewritten = QFileInfo(store.file()).lastModified() != indexWritten;
        std::printf("relaunch over 5,000 unchanged images: start() %.0f ms, %d recognised, index %s\n", startMs,
                    counting->calls, rewritten ? "rewritten" : "not rewritten");
        std::printf("figure: relaunch_5000_start_ms %.0f\n", startMs);
        std::printf("figure: relaunch_5000_recognised %d\n", counting->calls);
        std::printf("figure: relaunch_5000_index_rewrites %d\n", rewritten ? 1 : 0);
    }
    return 0;
}
