// The real app, started as a user starts it, on its own Xvfb of 3840×2160:
//   - launch: from starting the process to its first painted window, with an
//     empty library and with one of 10,000 records (every image in place and
//     its text already read, as a library of years is); the runs alternate,
//     and each kind's time is the median of its runs;
//   - memory: the app's resident memory once it has settled after start-up,
//     and after ten captures of a 4K screen of UI through the shortcut, once
//     their text has been read and the app has settled again: past the time
//     the grab's memory is kept for the next capture of a burst.
//
// Run a Release build: build/release/bench/app_launch [runs] [launch|memory]
// (both parts unless one is named).
// It starts its own Xvfb; the app is build/release/Glimpsehold/glimpsehold
// (or $GLIMPSEHOLD_APP).

#include "persistence/LibraryDirectory.h"
#include "persistence/LibraryStore.h"
#include "persistence/TextIndexStore.h"
#include "platform/FileBookmark.h"
#include "platform/X11Connection.h"
#include "platform/X11ScreenCaptureService.h"
#include "services/library/ExportWriter.h"
#include "services/text/TesseractTextRecognizer.h"

#include "BenchRuns.h"
#include "LibraryOfRecords.h"
#include "UiScreen.h"
#include "VirtualScreen.h"

#include <QGuiApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QRasterWindow>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace glimpsehold;

namespace {

constexpr int tenThousand = 10000;

QString appPath()
{
    const QString configured = qEnvironmentVariable("GLIMPSEHOLD_APP");
    return configured.isEmpty() ? QCoreApplication::applicationDirPath() + u"/../Glimpsehold/glimpsehold"_qs
                                : configured;
}

bool waitUntil(const std::function<bool()> &done, int seconds)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > seconds * 1000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    return true;
}

qsizetype occurrences(const QString &path, const char *text)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().count(text) : 0;
}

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
        image.fill(QColor(80, 120, 200));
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
}

// The app, with settings and runtime folders of its own and `library` as its library.
class App {
public:
    App(const QString &library, const QString &home)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
            const QString folder = home + u'/' + QString::fromLatin1(name);
            QDir().mkpath(folder);
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            environment.insert(QString::fromLatin1(name), folder);
        }
        environment.insert(u"GLIMPSEHOLD_DATA_DIR"_qs, library);
        environment.insert(u"QT_QPA_PLATFORM"_qs, u"xcb"_qs);
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.start(appPath(), {});
        if (!m_process.waitForStarted(10000))
            qFatal("could not start %s", qPrintable(appPath()));
    }
    ~App()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(15000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    /// The resident memory of the kind `field` of /proc/PID/status ("VmRSS", "RssAnon", …).
    [[nodiscard]] double residentMegabytes(const QByteArray &field = "VmRSS") const
    {
        QFile status(u"/proc/%1/status"_qs.arg(m_process.processId()));
        if (!status.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith(field + ':'))
                return line.mid(field.size() + 1).trimmed().split(' ').first().toDouble() / 1024;
        }
        return -1;
    }
    void printResidentParts(const char *when) const
    {
        std::printf("resident %s: %.1f MB (heap and stacks %.1f, files %.1f, shared memory %.1f)\n", when,
                    residentMegabytes(), residentMegabytes("RssAnon"), residentMegabytes("RssFile"),
                    residentMegabytes("RssShmem"));
    }

private:
    QProcess m_process;
};

// Watches the root for top-level windows being mapped and tells when one of
// them shows anything but the empty root.
class PaintWatch {
public:
    PaintWatch()
    {
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_x.get(), m_x.root(), XCB_CW_EVENT_MASK, &mask);
        X11Reply<xcb_get_image_reply_t> corner(xcb_get_image_reply(
            m_x.get(), xcb_get_image(m_x.get(), XCB_IMAGE_FORMAT_Z_PIXMAP, m_x.root(), 0, 0, 1, 1, ~0u), nullptr));
        if (corner)
            std::memcpy(&m_empty, xcb_get_image_data(corner.get()), sizeof m_empty);
    }

    [[nodiscard]] bool somethingPainted()
    {
        while (X11Reply<xcb_generic_event_t> event{xcb_poll_for_event(m_x.get())}) {
            if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY)
                m_mapped.push_back(reinterpret_cast<xcb_map_notify_event_t *>(event.get())->window);
        }
        for (const xcb_window_t window : m_mapped) {
            X11Reply<xcb_get_geometry_reply_t> geometry(
                xcb_get_geometry_reply(m_x.get(), xcb_get_geometry(m_x.get(), window), nullptr));
            if (!geometry)
                continue;
            X11Reply<xcb_get_image_reply_t> image(xcb_get_image_reply(
                m_x.get(),
                xcb_get_image(m_x.get(), XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, geometry->width, geometry->height, ~0u),
                nullptr));
            if (!image)
                continue;
            const auto *pixels = reinterpret_cast<const std::uint32_t *>(xcb_get_image_data(image.get()));
            const int count = xcb_get_image_data_length(image.get()) / 4;
            if (std::any_of(pixels, pixels + count, [this](std::uint32_t p) { return (p & 0xffffff) != m_empty; }))
                return true;
        }
        return false;
    }

private:
    X11Connection m_x;
    std::uint32_t m_empty = 0;
    std::vector<xcb_window_t> m_mapped;
};

// Milliseconds from starting the app to its first painted window.
double launchToFirstPaint(const QString &library, const QString &home)
{
    PaintWatch watch;
    QElapsedTimer timer;
    timer.start();
    App app(library, home);
    if (!waitUntil([&] { return watch.somethingPainted(); }, 30))
        qFatal("the app showed no window");
    return double(timer.nsecsElapsed()) / 1e6;
}

// A full-screen desktop of UI, so captures cost what a real screen costs.
class Desktop final : public QRasterWindow {
public:
    Desktop() : m_image(bench::uiScreen())
    {
        setFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
        setGeometry(QGuiApplication::primaryScreen()->geometry());
    }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).drawImage(0, 0, m_image); }

private:
    QImage m_image;
};

void press(const char *keys)
{
    if (QProcess::execute(u"xdotool"_qs, {u"key"_qs, QString::fromLatin1(keys)}) != 0)
        qFatal("xdotool is not installed (scripts/setup installs it)");
}

struct Memory {
    double settled = 0;
    double afterCaptures = 0;
};

Memory memoryAfterCaptures(const QString &library, const QString &home)
{
    constexpr int captures = 10;
    Desktop desktop;
    desktop.show();
    waitUntil([&] { return desktop.isExposed(); }, 10);
    QThread::msleep(300);
    QCoreApplication::processEvents();

    PaintWatch watch;
    App app(library, home);
    if (!waitUntil([&] { return watch.somethingPainted(); }, 30))
        qFatal("the app showed no window");
    QThread::msleep(2000);
    Memory memory;
    memory.settled = app.residentMegabytes();
    app.printResidentParts("after start-up");

    const QString document = library + u"/library.json"_qs;
    for (int capture = 1; capture <= captures; ++capture) {
        press("ctrl+alt+super+s");
        QThread::msleep(300); // a person's pause before choosing
        press("s");
        if (!waitUntil([&] { return occurrences(document, "\"storedFilename\"") >= capture; }, 20))
            qFatal("capture %d was not recorded", capture);
        QThread::msleep(500);
    }
    QElapsedTimer sinceLastCapture;
    sinceLastCapture.start();
    const QString index = library + u"/text-index.json"_qs;
    // At idle priority, on a busy machine, reading ten screens' text takes minutes.
    if (!waitUntil([&] { return occurrences(index, "\"recordID\"") >= captures; }, 900))
        std::printf("(the captures' text was not all read after 15 minutes)\n");
    QThread::msleep(2000);
    app.printResidentParts("once their text is read");
    // Between bursts: the grab's memory is kept a while for the next capture of a burst.
    const qint64 keep = std::chrono::duration_cast<std::chrono::milliseconds>(X11ScreenCaptureService::keepAfterGrab).count();
    QThread::msleep(std::max<qint64>(0, keep + 2000 - sinceLastCapture.elapsed()));
    memory.afterCaptures = app.residentMegabytes();
    app.printResidentParts("after the captures");
    return memory;
}

void measureLaunch(const QString &folder, int runs);
void measureMemory(const QString &folder);

int measure(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    const int runs = bench::runsArgument(argc, argv, 7, 2);
    const QByteArray part = argc > 3 ? QByteArray(argv[3]) : QByteArray();
    QTemporaryDir folder;
    if (part != "memory")
        measureLaunch(folder.path(), runs);
    if (part != "launch")
        measureMemory(folder.path());
    return 0;
}

void measureLaunch(const QString &folder, int runs)
{
    const QString empty = folder + u"/empty/Library"_qs;
    const QString full = folder + u"/full/Library"_qs;
    QDir().mkpath(empty);
    seedLibrary(full);

    std::printf("launch to the first painted window, %d runs each (ms)\n", runs);
    std::printf("%4s %10s %10s\n", "run", "empty", "10,000");
    std::vector<double> emptyTimes, fullTimes;
    // The first of each warms the disk cache and lets the app settle the library.
    launchToFirstPaint(empty, folder + u"/home"_qs);
    launchToFirstPaint(full, folder + u"/home"_qs);
    for (int run = 1; run <= runs; ++run) {
        // Alternating order, so a drift of the machine's speed touches both.
        const bool emptyFirst = run % 2 == 1;
        const double first = launchToFirstPaint(emptyFirst ? empty : full, folder + u"/home"_qs);
        const double second = launchToFirstPaint(emptyFirst ? full : empty, folder + u"/home"_qs);
        emptyTimes.push_back(emptyFirst ? first : second);
        fullTimes.push_back(emptyFirst ? second : first);
        std::printf("%4d %10.1f %10.1f\n", run, emptyTimes.back(), fullTimes.back());
        std::fflush(stdout);
    }
    std::printf("figure: launch_empty_ms %.1f\n", bench::median(emptyTimes));
    std::printf("figure: launch_10k_ms %.1f\n", bench::median(fullTimes));
    std::printf("figure: launch_10k_ratio_x %.2f\n", bench::median(fullTimes) / bench::median(emptyTimes));
    std::fflush(stdout);
}

void measureMemory(const QString &folder)
{
    const QString captures = folder + u"/captures/Library"_qs;
    QDir().mkpath(captures);
    const Memory memory = memoryAfterCaptures(captures, folder + u"/home-captures"_qs);
    std::printf("figure: rss_settled_mb %.1f\n", memory.settled);
    std::printf("figure: rss_after_captures_mb %.1f\n", memory.afterCaptures);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--measure") == 0)
        return measure(argc, argv);
    QCoreApplication app(argc, argv);
    const bench::VirtualScreen screen(u"3840x2160"_qs);
    if (screen.display().isEmpty())
        return 1;
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"DISPLAY"_qs, screen.display());
    environment.insert(u"QT_QPA_PLATFORM"_qs, u"xcb"_qs);
    environment.remove(u"QT_SCALE_FACTOR"_qs);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    QStringList arguments{u"--measure"_qs};
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    child.waitForFinished(-1);
    return child.exitCode();
}
