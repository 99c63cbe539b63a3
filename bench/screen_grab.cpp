// Grabs whole screens of virtual X servers (Xvfb) at 5K and 4K, with the
// capture service and with QScreen::grabWindow(0), and prints both.
//
// Usage: screen_grab            starts an Xvfb per size and measures in it
//        screen_grab --measure  measures on $DISPLAY (what the first form runs)

#include "platform/x11/DisplayIdentity.h"
#include "platform/x11/X11ScreenCaptureService.h"

#include "BenchRuns.h"
#include "VirtualScreen.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTextStream>

#include <algorithm>
#include <cstdio>

using namespace glimpsehold;

namespace {

// The median time of `runs` grabs in milliseconds, or -1 if a timed grab gave a null image. The
// warm-up grab before them is neither timed nor checked.
template <typename Grab>
double medianMilliseconds(int runs, Grab grab)
{
    grab(); // warm-up: connections, the shared segment, Qt's first grab
    bool grabbed = true;
    // The grab stands left of `&&` so that it still runs after an earlier one failed, and one
    // failure keeps the flag false.
    const double ms = bench::medianMs(runs, [&] { grabbed = !grab().isNull() && grabbed; });
    return grabbed ? ms : -1;
}

int measure(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QScreen *screen = QGuiApplication::primaryScreen();
    X11ScreenCaptureService service;
    const CaptureTarget target = CaptureTarget::display(DisplayIdentity::displayID(*screen));
    const double ours = medianMilliseconds(15, [&] { return QCoro::waitFor(service.capture(target)); });
    const double qt = medianMilliseconds(5, [&] { return screen->grabWindow(0).toImage(); });
    // measureOn() splits this line at its spaces and reads the fields by position, so their order
    // must match there.
    std::printf("%.2f %.2f %d\n", ours, qt, int(X11ScreenGrabber().usesSharedMemory()));
    return 0;
}

// The times stay negative until measured, which main() takes as a failure.
struct Result {
    double ours = -1;
    double qt = -1;
    bool sharedMemory = false;
};

Result measureOn(const QString &size)
{
    const bench::VirtualScreen screen(size);
    if (screen.display().isEmpty())
        return {};
    const QString display = screen.display();

    // A process of its own, since a Qt application picks its display as it starts. An inherited
    // scale factor would change how Qt sees the screen's size.
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"DISPLAY"_qs, display);
    environment.insert(u"QT_QPA_PLATFORM"_qs, u"xcb"_qs);
    environment.remove(u"QT_SCALE_FACTOR"_qs);
    child.setProcessEnvironment(environment);
    // Qt's warnings go straight to the terminal, leaving only the figures in the output parsed
    // below.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {u"--measure"_qs});
    child.waitForFinished(120000);
    // A child that printed nothing, having failed or run past the two minutes, gives a single
    // empty field and so the default result.
    const QList<QByteArray> fields = child.readAllStandardOutput().simplified().split(' ');
    if (fields.size() < 3)
        return {};
    return {fields[0].toDouble(), fields[1].toDouble(), fields[2] == "1"};
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--measure") == 0)
        return measure(argc, argv);
    QCoreApplication app(argc, argv);
    std::printf("%-10s %18s %22s %9s\n", "screen", "capture service ms", "QScreen::grabWindow ms", "speed-up");
    Result fiveK;
    for (const QString &size : {u"5120x2880"_qs, u"3840x2160"_qs}) {
        const Result result = measureOn(size);
        // Catches the -1 of a failed grab and also a zero, which would spoil the division below:
        // 90 ms against 30 ms prints as 3.0x.
        if (result.ours <= 0 || result.qt <= 0) {
            std::fprintf(stderr, "measuring %s failed\n", qPrintable(size));
            return 1;
        }
        std::printf("%-10s %18.1f %22.1f %8.1fx%s\n", qPrintable(size), result.ours, result.qt, result.qt / result.ours,
                    result.sharedMemory ? "" : "  (without MIT-SHM)");
        if (size.startsWith(u"5120"_qs))
            fiveK = result;
    }
    std::printf("figure: grab_5k_ms %.1f\n", fiveK.ours);
    std::printf("figure: grab_speedup_5k_x %.1f\n", fiveK.qt / fiveK.ours);
    return 0;
}
