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
//     (second_launch_10k_ms, second_launch_empty_ms);
//   - a long session, on an Xvfb of 1920×1080 of its own: the app's resident
//     memory after 150 captures of a man page in a row, once all their text is
//     read and the app has been idle for 30 s (rss_after_150_captures_idle_mb),
//     and that against the ten captures' figure.
//
// Run a Release build: build/release/bench/app_launch [runs] [launch|handover|memory|long]
// (all unless one is named; memory includes the long session).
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
#include <QHash>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QRasterWindow>
#include <QProcess>
#include <QScreen>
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

namespace {

constexpr int tenThousand = 10000;
// The colour of every seeded image, so the thumbnails on screen can be counted.
constexpr std::uint32_t thumbnailRgb = 0x5078c8;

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

// The app's environment: settings and runtime folders in `home`, and `library` as its library.
QProcessEnvironment appEnvironment(const QString &library, const QString &home)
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
    return environment;
}

// The app, with settings and runtime folders of its own and `library` as its library.
class App {
public:
    App(const QString &library, const QString &home)
    {
        m_process.setProcessEnvironment(appEnvironment(library, home));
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
        // The pointer waits in a corner. A window that opens under it shows the
        // card beneath it hovered, a little larger, and that would count as a
        // thumbnail still being painted.
        xcb_warp_pointer(m_x.get(), XCB_WINDOW_NONE, m_x.root(), 0, 0, 0, 0, 0, 0);
        X11Reply<xcb_get_image_reply_t> corner(xcb_get_image_reply(
            m_x.get(), xcb_get_image(m_x.get(), XCB_IMAGE_FORMAT_Z_PIXMAP, m_x.root(), 0, 0, 1, 1, ~0u), nullptr));
        if (corner)
            std::memcpy(&m_empty, xcb_get_image_data(corner.get()), sizeof m_empty);
    }

    /// The top-level windows mapped so far.
    [[nodiscard]] const std::vector<xcb_window_t> &mapped() const { return m_mapped; }

    /// The pixels of every mapped window that have the seeded images' colour.
    [[nodiscard]] qsizetype thumbnailPixels()
    {
        qsizetype count = 0;
        for (const xcb_window_t window : m_mapped) {
            forEachPixel(window, [&](const std::uint32_t *pixels, int n) {
                count += std::count_if(pixels, pixels + n, [](std::uint32_t p) { return (p & 0xffffff) == thumbnailRgb; });
            });
        }
        return count;
    }

    /// How many times a top-level window has been mapped so far.
    [[nodiscard]] std::size_t windowsMapped()
    {
        while (X11Reply<xcb_generic_event_t> event{xcb_poll_for_event(m_x.get())}) {
            if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY)
                m_mapped.push_back(reinterpret_cast<xcb_map_notify_event_t *>(event.get())->window);
        }
        return m_mapped.size();
    }

    [[nodiscard]] bool somethingPainted()
    {
        (void)windowsMapped();
        for (const xcb_window_t window : m_mapped) {
            bool painted = false;
            forEachPixel(window, [&](const std::uint32_t *pixels, int count) {
                painted = std::any_of(pixels, pixels + count, [this](std::uint32_t p) { return (p & 0xffffff) != m_empty; });
            });
            if (painted)
                return true;
        }
        return false;
    }

private:
    template <typename Look>
    void forEachPixel(xcb_window_t window, Look &&look)
    {
        X11Reply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(m_x.get(), xcb_get_geometry(m_x.get(), window), nullptr));
        if (!geometry)
            return;
        X11Reply<xcb_get_image_reply_t> image(xcb_get_image_reply(
            m_x.get(),
            xcb_get_image(m_x.get(), XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, geometry->width, geometry->height, ~0u),
            nullptr));
        if (!image)
            return;
        look(reinterpret_cast<const std::uint32_t *>(xcb_get_image_data(image.get())),
             xcb_get_image_data_length(image.get()) / 4);
    }


    X11Connection m_x;
    std::uint32_t m_empty = 0;
    std::vector<xcb_window_t> m_mapped;
};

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
        const qsizetype count = watch.thumbnailPixels();
        const double at = bench::msSince(timer);
        if (looks.empty() || count != looks.back().second || count == 0)
            heldSince = count > 0 ? at : 0;
        looks.emplace_back(at, count);
        QThread::msleep(2);
    }
    const qsizetype all = watch.thumbnailPixels();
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

// A full-screen desktop, so captures cost what a real screen costs.
class Desktop final : public QRasterWindow {
public:
    explicit Desktop(QImage image) : m_image(std::move(image))
    {
        setFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
        setGeometry(QGuiApplication::primaryScreen()->geometry());
    }
    void showImage(QImage image)
    {
        m_image = std::move(image);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).drawImage(0, 0, m_image); }

private:
    QImage m_image;
};

// A man page in a terminal filling the screen: the text-densest screen people
// capture. `line` is the first line shown, so a run of captures scrolls.
class ManPage {
public:
    ManPage()
    {
        QProcess man;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"MANWIDTH"_qs, u"200"_qs);
        man.setProcessEnvironment(environment);
        man.start(u"man"_qs, {u"-P"_qs, u"cat"_qs, u"bash"_qs});
        if (man.waitForFinished(30000) && man.exitCode() == 0)
            m_lines = QString::fromUtf8(man.readAllStandardOutput()).split(u'\n');
        if (m_lines.size() < 100)
            qFatal("man -P cat bash gave no page (install man-db and the bash manual)");
    }
    [[nodiscard]] QImage screen(QSize size, int line) const
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(QColor(255, 255, 255));
        QPainter p(&image);
        QFont font(u"DejaVu Sans Mono"_qs);
        font.setPixelSize(15);
        p.setFont(font);
        p.setPen(QColor(24, 24, 24));
        const int height = QFontMetrics(font).lineSpacing();
        for (int y = height; y < size.height(); y += height, ++line)
            p.drawText(8, y, m_lines[line % m_lines.size()]);
        return image;
    }

private:
    QStringList m_lines;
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

// Captures `count` screens through the shortcut, `screen(n)` showing before
// the n-th; the app's resident memory once every capture's text is read and
// the app has been idle for `idle` more (and past the time the grab's memory
// is kept for the next capture of a burst).
Memory memoryAfterCaptures(const QString &library, const QString &home, int count,
                           const std::function<QImage(int)> &screen, std::chrono::milliseconds idle)
{
    Desktop desktop(screen(1));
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
    for (int capture = 1; capture <= count; ++capture) {
        if (capture > 1) {
            desktop.showImage(screen(capture));
            QElapsedTimer painting;
            painting.start();
            waitUntil([&] { return painting.elapsed() > 100; }, 1);
        }
        const std::size_t mappedBefore = watch.windowsMapped();
        press("ctrl+alt+super+s");
        // Keys pressed before the chooser is up would go elsewhere.
        if (!waitUntil([&] { return watch.windowsMapped() > mappedBefore; }, 10))
            qFatal("the chooser did not open for capture %d", capture);
        QThread::msleep(300); // a person's pause before choosing
        press("s");
        if (!waitUntil([&] { return occurrences(document, "\"storedFilename\"") >= capture; }, 60))
            qFatal("capture %d was not recorded", capture);
        QThread::msleep(500);
        if (capture % 25 == 0) {
            app.printResidentParts(qPrintable(u"after capture %1"_qs.arg(capture)));
            std::fflush(stdout);
        }
    }
    QElapsedTimer sinceLastCapture;
    sinceLastCapture.start();
    const QString index = library + u"/text-index.json"_qs;
    // At idle priority, on a busy machine, reading many screens' text takes minutes.
    if (!waitUntil([&] { return occurrences(index, "\"recordID\"") >= count; }, 900))
        std::printf("(the captures' text was not all read after 15 minutes)\n");
    std::printf("text of %lld of %d captures read %.0f s after the last one\n",
                static_cast<long long>(occurrences(index, "\"recordID\"")), count, sinceLastCapture.elapsed() / 1000.0);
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
void measureLongSession(const QString &folder);

int measure(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    const int runs = bench::runsArgument(argc, argv, 7, 2);
    const QByteArray part = argc > 3 ? QByteArray(argv[3]) : QByteArray();
    QTemporaryDir folder;
    if (part == "long") {
        measureLongSession(folder.path());
        return 0;
    }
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

// Days in the tray: 150 captures of a man page one after another, scrolling
// between them, text recognition on.
void measureLongSession(const QString &folder)
{
    const QString captures = folder + u"/long/Library"_qs;
    QDir().mkpath(captures);
    const ManPage page;
    const QSize size = QGuiApplication::primaryScreen()->size();
    const Memory memory = memoryAfterCaptures(
        captures, folder + u"/home-long"_qs, 150, [&](int capture) { return page.screen(size, capture * 20); },
        std::chrono::seconds(30));
    std::printf("figure: rss_after_150_captures_idle_mb %.1f\n", memory.afterCaptures);
    std::fflush(stdout);
}

// Runs the measurements `arguments` name in a child on an Xvfb of `size`,
// passing its output on; gives its exit code and the figures it printed.
int measureOnScreen(const QString &size, const QStringList &arguments, QHash<QByteArray, double> &figures)
{
    const bench::VirtualScreen screen(size);
    if (screen.display().isEmpty())
        return 1;
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"DISPLAY"_qs, screen.display());
    environment.insert(u"QT_QPA_PLATFORM"_qs, u"xcb"_qs);
    environment.remove(u"QT_SCALE_FACTOR"_qs);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), QStringList{u"--measure"_qs} + arguments);
    const auto passOn = [&] {
        while (child.canReadLine()) {
            const QByteArray line = child.readLine();
            std::fputs(line.constData(), stdout);
            std::fflush(stdout);
            if (line.startsWith("figure: ")) {
                const QList<QByteArray> words = line.mid(8).trimmed().split(' ');
                if (words.size() == 2)
                    figures.insert(words[0], words[1].toDouble());
            }
        }
    };
    while (child.state() != QProcess::NotRunning) {
        child.waitForReadyRead(1000);
        passOn();
    }
    passOn();
    return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : 1;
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
    const QString part = arguments.value(1);
    QHash<QByteArray, double> figures;
    int result = 0;
    if (part != u"long")
        result = measureOnScreen(u"3840x2160"_qs, arguments, figures);
    // The long session's screens are 1080p ones, on a server of their own.
    if (result == 0 && (part.isEmpty() || part == u"memory" || part == u"long"))
        result = measureOnScreen(u"1920x1080"_qs, {arguments.value(0, u"7"_qs), u"long"_qs}, figures);
    if (figures.contains("rss_after_captures_mb") && figures.contains("rss_after_150_captures_idle_mb"))
        std::printf("figure: rss_150_vs_10_captures_x %.2f\n",
                    figures["rss_after_150_captures_idle_mb"] / figures["rss_after_captures_mb"]);
    return result;
}
