// From the capture shortcut to the new record in "library.json": what a user
// waits for after pressing the shortcut and S. The app itself, as start-up
// builds it, runs in this process on an Xvfb screen of 3840×2160 whose
// desktop shows a screen of UI; xdotool presses the keys as a person would,
// and the library file is polled until the record is in it. Without a tray
// the library window is open, as it is at launch. Each run prints its parts:
//   keys      the shortcut and S on their way through xdotool and the X server
//   chooser   the shortcut's press → the chooser on the screen
//   pause     the press of S → the capture starts (the chooser's 0.2 s pause)
//   grab      reading the screen
//   encode    PNG encoding and the synced write of the image
//   document  the image on disk → the record in "library.json"
// and the figure is the median, over the runs, of the time from the shortcut
// to the chooser plus the time from S to the record; the first capture after
// launch is also set against the median of the later ones.
//
// Run a Release build: build/release/bench/hotkey_to_record [runs]
// It starts its own Xvfb through xvfb-run.

#include "capture/DesktopCapture.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11ScreenCaptureService.h"
#include "services/library/LibraryModel.h"
#include "services/shortcut/ShortcutCenter.h"
#include "shell/ApplicationMain.h"
#include "shared/CapturePlace.h"
#include "shell/GlimpseholdApp.h"
#include "services/text/TextRecognitionCoordinator.h"
#include "shared/AppContext.h"

#include "BenchRuns.h"
#include "UiScreen.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace glimpsehold;
using Steady = std::chrono::steady_clock;

namespace {

constexpr char insideXvfb[] = "GLIMPSEHOLD_BENCH_IN_XVFB";

double ms(Steady::time_point from, Steady::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// The moments of one run, as the app's parts reach them.
struct Moments {
    Steady::time_point shortcutSent, triggered, chooserShown, keySent, chosen, grabStarted, grabEnded, pngWritten,
        recorded;
};
Moments moments;

// The screen reader, timed.
class TimedCapture final : public ScreenCaptureService {
public:
    ScreenClearance clearScreen() override { return m_screen.clearScreen(); }
    QCoro::Task<QImage> capture(CaptureTarget target) override
    {
        moments.grabStarted = Steady::now();
        QImage image = co_await m_screen.capture(target);
        moments.grabEnded = Steady::now();
        co_return image;
    }
    void prepare() override { m_screen.prepare(); }
    void captureFinished() override { m_screen.captureFinished(); }
    void setReadingText(bool reading) override { m_screen.setReadingText(reading); }

private:
    X11ScreenCaptureService m_screen;
};

// Watches the library folder from another thread, so the GUI thread's work
// is never held up by the watching: the new PNG in "Originals", then the
// record in "library.json".
class FolderWatch {
public:
    FolderWatch(const LibraryDirectory &directory, int recordsBefore)
        : m_thread([this, directory, recordsBefore] { watch(directory, recordsBefore); })
    {
    }
    ~FolderWatch() { m_thread.join(); }
    [[nodiscard]] bool isDone() const { return m_done; }

private:
    void watch(const LibraryDirectory &directory, int recordsBefore)
    {
        const QDir originals(directory.originals());
        const auto deadline = Steady::now() + std::chrono::seconds(10);
        bool pngSeen = false;
        while (Steady::now() < deadline) {
            if (!pngSeen && originals.entryList({u"*.png"_qs}, QDir::Files).size() > recordsBefore) {
                moments.pngWritten = Steady::now();
                pngSeen = true;
            }
            QFile document(directory.libraryFile());
            if (document.open(QIODevice::ReadOnly)
                && document.readAll().count("\"storedFilename\"") > recordsBefore) {
                moments.recorded = Steady::now();
                if (!pngSeen)
                    moments.pngWritten = moments.recorded;
                break;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(250));
        }
        m_done = true;
    }

    std::atomic<bool> m_done = false;
    std::thread m_thread;
};

// A desktop of UI as the root window's own picture, painted by the X server
// like another program's windows, so the PNG costs what a real screen costs
// and none of it is a window of ours (those stay out of captures).
void paintTheDesktop()
{
    X11Connection &x = X11Connection::shared();
    const QImage image = bench::uiScreen();
    const xcb_pixmap_t pixmap = xcb_generate_id(x.get());
    xcb_create_pixmap(x.get(), x.screen()->root_depth, pixmap, x.root(), std::uint16_t(image.width()),
                      std::uint16_t(image.height()));
    const xcb_gcontext_t gc = xcb_generate_id(x.get());
    xcb_create_gc(x.get(), gc, pixmap, 0, nullptr);
    const int rowsPerRequest = 64; // well inside the request size limit
    for (int y = 0; y < image.height(); y += rowsPerRequest) {
        const int rows = std::min(rowsPerRequest, image.height() - y);
        xcb_put_image(x.get(), XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, std::uint16_t(image.width()),
                      std::uint16_t(rows), 0, std::int16_t(y), 0, x.screen()->root_depth,
                      std::uint32_t(image.bytesPerLine() * rows), image.constScanLine(y));
    }
    xcb_change_window_attributes(x.get(), x.root(), XCB_CW_BACK_PIXMAP, &pixmap);
    xcb_clear_area(x.get(), 0, x.root(), 0, 0, 0, 0);
    xcb_free_gc(x.get(), gc);
    xcb_free_pixmap(x.get(), pixmap);
    std::free(xcb_get_input_focus_reply(x.get(), xcb_get_input_focus(x.get()), nullptr));
}

// Notes the moment the chooser leaves the screen: S was taken.
class ChooserWatch final : public QObject {
public:
    QPointer<QWidget> shown;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!watched->inherits("glimpsehold::ChooserPanel"))
            return false;
        if (event->type() == QEvent::Show)
            shown = static_cast<QWidget *>(watched);
        else if (event->type() == QEvent::Hide && moments.chosen == Steady::time_point())
            moments.chosen = Steady::now();
        return false;
    }
};

void waitFor(const std::function<bool()> &done, const char *what)
{
    const auto deadline = Steady::now() + std::chrono::seconds(10);
    while (!done()) {
        if (Steady::now() > deadline)
            qFatal("timed out waiting for %s", what);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
}

// One xdotool for the whole run, reading its commands as they come, so no
// process start sits between a key and its timing.
class Keyboard {
public:
    Keyboard()
    {
        m_xdotool.start(u"xdotool"_qs, {u"-"_qs});
        if (!m_xdotool.waitForStarted(5000))
            qFatal("xdotool is not installed (scripts/setup installs it)");
    }
    ~Keyboard()
    {
        m_xdotool.closeWriteChannel();
        m_xdotool.waitForFinished(5000);
    }
    void press(const char *keys)
    {
        m_xdotool.write(QByteArray("key ") + keys + '\n');
        m_xdotool.waitForBytesWritten(1000);
    }

private:
    QProcess m_xdotool;
};

[[noreturn]] void runInsideXvfb(char **argv)
{
    setenv(insideXvfb, "1", 1);
    std::vector<char *> arguments{const_cast<char *>("xvfb-run"), const_cast<char *>("-a"), const_cast<char *>("-s"),
                                  const_cast<char *>("-screen 0 3840x2160x24 -nolisten tcp")};
    for (char **argument = argv; *argument; ++argument)
        arguments.push_back(*argument);
    arguments.push_back(nullptr);
    execvp("xvfb-run", arguments.data());
    std::perror("xvfb-run");
    std::exit(1);
}

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet(insideXvfb))
        runInsideXvfb(argv);
    // Settings, the library, the Trash and the runtime folder stay in here.
    QTemporaryDir home;
    for (const char *variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
        qputenv(variable, home.filePath(QString::fromLatin1(variable)).toUtf8());
    qputenv("GLIMPSEHOLD_DATA_DIR", home.filePath(u"Library"_qs).toUtf8());
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication application(argc, argv);
    configureApplication();
    const int runs = bench::runsArgument(argc, argv, 7);
    paintTheDesktop();

    // The app as start-up builds it; only its screen reader is timed, and
    // text recognition is left out: reading one run's 4K capture takes about
    // a second and would land in the next run.
    ShellParts parts = ShellParts::standard();
    parts.makeCapture = [](const AppContext &context) {
        return DesktopCapture::makePlace(*context.library, *context.standardDefaults, std::make_unique<TimedCapture>());
    };
    parts.makeTextRecognition = [standard = parts.makeTextRecognition](const AppContext &context) {
        auto coordinator = standard(context);
        coordinator->setEnabled(false);
        return coordinator;
    };
    // Heard before the app opens the chooser: connected before the app connects.
    parts.makeShortcuts = [standard = parts.makeShortcuts](const AppContext &context) {
        auto centre = standard(context);
        QObject::connect(centre.get(), &ShortcutCenter::triggered, centre.get(),
                         [] { moments.triggered = Steady::now(); });
        return centre;
    };
    GlimpseholdApp app(std::move(parts));
    app.showMenuBarItem();
    if (!app.shortcuts().isActive())
        qFatal("the capture shortcut could not be registered");
    ChooserWatch chooser;
    application.installEventFilter(&chooser);
    Keyboard keyboard;
    const LibraryModel &library = app.library();
    const LibraryDirectory &directory = library.directory();
    QThread::msleep(300);
    QCoreApplication::processEvents();
    // The server has drawn the desktop's 4K picture before the first key, or
    // that key waits behind it.
    if (xcb_connection_t *qt = X11Connection::qtConnection())
        std::free(xcb_get_input_focus_reply(qt, xcb_get_input_focus(qt), nullptr));

    std::printf("hotkey to record at %dx%d, %d runs (ms)\n", QGuiApplication::primaryScreen()->size().width(),
                QGuiApplication::primaryScreen()->size().height(), runs);
    std::printf("%4s %8s %8s %8s %8s %8s %8s %8s\n", "run", "keys", "chooser", "pause", "grab", "encode", "document",
                "total");
    std::vector<double> totals;
    for (int run = 1; run <= runs; ++run) {
        const int before = int(library.records().size());
        moments = {};
        chooser.shown = nullptr;
        moments.shortcutSent = Steady::now();
        keyboard.press("ctrl+alt+super+s");
        waitFor([&] { return chooser.shown && chooser.shown->windowHandle()->isExposed(); }, "the chooser");
        moments.chooserShown = Steady::now();
        QThread::msleep(100); // a person's pause before the next key
        FolderWatch watch(directory, before);
        moments.keySent = Steady::now();
        keyboard.press("s");
        waitFor([&] { return watch.isDone() && !app.capture().isCapturing(); }, "the record");
        if (int(library.records().size()) != before + 1 || moments.recorded == Steady::time_point())
            qFatal("the capture was not recorded");
        const double total = ms(moments.shortcutSent, moments.chooserShown) + ms(moments.keySent, moments.recorded);
        totals.push_back(total);
        const double keys = ms(moments.shortcutSent, moments.triggered) + ms(moments.keySent, moments.chosen);
        std::printf("%4d %8.1f %8.1f %8.1f %8.1f %8.1f %8.1f %8.1f\n", run, keys,
                    ms(moments.triggered, moments.chooserShown), ms(moments.chosen, moments.grabStarted),
                    ms(moments.grabStarted, moments.grabEnded), ms(moments.grabEnded, moments.pngWritten),
                    ms(moments.pngWritten, moments.recorded), total);
        QThread::msleep(150);
    }
    std::printf("target: the 200 ms pause + at most 120 ms\n");
    std::printf("figure: hotkey_to_record_ms %.1f\n", bench::median(totals));
    if (totals.size() > 1) {
        // The first capture after launch against the later ones.
        std::printf("figure: first_capture_ratio_x %.2f\n",
                    totals.front() / bench::median(std::vector<double>(totals.begin() + 1, totals.end())));
    }
    return 0;
}
