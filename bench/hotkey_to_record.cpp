// From the capture shortcut to the new record in "library.json": what a user
// waits for after pressing the shortcut and S. The app's own objects run in
// this process on an Xvfb screen of 3840×2160 showing a desktop of UI; xdotool
// presses the keys as a person would, and the library file is polled until
// the record is in it. Each run prints its parts:
//   keys      the shortcut and S on their way through xdotool and the X server
//   chooser   the shortcut's press → the chooser on the screen
//   pause     the press of S → the capture starts (the chooser's 0.2 s pause)
//   grab      reading the screen
//   encode    PNG encoding and the synced write of the image
//   document  the image on disk → the record in "library.json"
// and the figure is the median, over the runs, of the time from the shortcut
// to the chooser plus the time from S to the record.
//
// Run a Release build: build/release/bench/hotkey_to_record [runs]
// It starts its own Xvfb through xvfb-run.

#include "capture/CaptureChooser.h"
#include "capture/DesktopCapture.h"
#include "persistence/PreferenceStore.h"
#include "persistence/LibraryDirectory.h"
#include "platform/FileTrasher.h"
#include "platform/MemoryUserDefaults.h"
#include "platform/X11GlobalHotKey.h"
#include "platform/X11ScreenCaptureService.h"
#include "services/capture/LibraryCaptureIntake.h"
#include "services/library/LibraryModel.h"
#include "services/shortcut/ShortcutCenter.h"

#include "UiScreen.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>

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
    QCoro::Task<QImage> capture(CaptureTarget target) override
    {
        moments.grabStarted = Steady::now();
        QImage image = co_await m_screen.capture(target);
        moments.grabEnded = Steady::now();
        co_return image;
    }

private:
    X11ScreenCaptureService m_screen;
};

class NoTrash final : public FileTrasher {
public:
    std::optional<QString> trash(const QString &) override { qFatal("a capture moved a file to the Trash"); }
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

// A full-screen desktop of UI, so the PNG costs what a real screen costs.
class Desktop final : public QWidget {
public:
    Desktop() : QWidget(nullptr, Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint), m_image(bench::uiScreen())
    {
        setGeometry(QGuiApplication::primaryScreen()->geometry());
    }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).drawImage(0, 0, m_image); }

private:
    QImage m_image;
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

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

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
    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", settings.path().toUtf8());
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;

    QTemporaryDir folder;
    const LibraryDirectory directory(folder.path());
    const auto defaults = std::make_shared<MemoryUserDefaults>();
    LibraryModel library(std::make_shared<NoTrash>(), directory, PreferenceStore(defaults));
    library.load();
    LibraryCaptureIntake intake(library);
    const auto capture = DesktopCapture::makeCoordinator(intake, *defaults, std::make_unique<TimedCapture>());
    ShortcutCenter shortcuts(PreferenceStore(defaults), std::make_unique<X11GlobalHotKey>(),
                             [] { return QList<KeyCombo>(); });
    if (!shortcuts.isActive())
        qFatal("the capture shortcut could not be registered");
    DesktopCapture::openChooserOnShortcut(shortcuts, *capture);
    shortcuts.onTrigger = [open = shortcuts.onTrigger] {
        moments.triggered = Steady::now();
        open();
    };
    capture->chooser().onChoose = [start = capture->chooser().onChoose](CaptureMode mode) {
        moments.chosen = Steady::now();
        start(mode);
    };
    Keyboard keyboard;

    Desktop desktop;
    desktop.show();
    waitFor([&] { return desktop.windowHandle() && desktop.windowHandle()->isExposed(); }, "the desktop");
    QThread::msleep(200);
    QCoreApplication::processEvents();

    std::printf("hotkey to record at %dx%d, %d runs (ms)\n", QGuiApplication::primaryScreen()->size().width(),
                QGuiApplication::primaryScreen()->size().height(), runs);
    std::printf("%4s %8s %8s %8s %8s %8s %8s %8s\n", "run", "keys", "chooser", "pause", "grab", "encode", "document",
                "total");
    std::vector<double> totals;
    for (int run = 1; run <= runs; ++run) {
        const int before = int(library.records().size());
        moments = {};
        moments.shortcutSent = Steady::now();
        keyboard.press("ctrl+alt+super+s");
        const auto *chooser = dynamic_cast<CaptureChooser *>(&capture->chooser());
        waitFor([&] { return chooser->panel() && chooser->panel()->windowHandle()->isExposed(); }, "the chooser");
        moments.chooserShown = Steady::now();
        QThread::msleep(100); // a person's pause before the next key
        FolderWatch watch(directory, before);
        moments.keySent = Steady::now();
        keyboard.press("s");
        waitFor([&] { return watch.isDone() && !capture->isCapturing(); }, "the record");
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
    std::printf("figure: hotkey_to_record_ms %.1f\n", median(totals));
    return 0;
}
