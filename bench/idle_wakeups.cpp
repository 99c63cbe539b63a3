// How often the idle app wakes, started as a user starts it on an Xvfb of
// its own (1920×1080, no window manager), with the pointer resting far from
// the tray, once the launch has settled:
//   - idle_wakeups_per_s_tray_shown: the GUI thread's wakeups a second with
//     the tray shown and closed (the drawn notch at the top centre);
//   - idle_wakeups_per_s_no_tray: the same app with the tray turned off
//     ("trayEnabled" false), the floor the tray is measured against;
//   - idle_wakeups_tray_vs_no_tray_x: the first against the second (the
//     floor plus one, so a floor of zero still gives a ratio);
//   - idle_process_wakeups_per_s_tray_shown / _no_tray: every thread's;
//   - idle_cpu_ms_per_s_tray_shown / _no_tray: processor time a second.
// A wakeup is a voluntary context switch: the thread went to sleep waiting
// for something (its event loop's poll, mostly) and was woken again. They are
// read from /proc/PID/task/TID/status before and after the measured seconds;
// the GUI thread is the process's first (TID = PID). The two kinds of launch
// alternate, and each figure is the median of its runs.
//
// Run a Release build: build/release/bench/idle_wakeups [runs] [seconds]
// (3 runs of 10 s by default). It starts its own Xvfb
// (GLIMPSEHOLD_BENCH_DISPLAY names its display); the app is
// build/release/Glimpsehold/glimpsehold (or $GLIMPSEHOLD_APP).

#include "platform/x11/X11Connection.h"

#include "BenchRuns.h"
#include "VirtualScreen.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <unistd.h>
#include <vector>

using namespace glimpsehold;

namespace {

QString appPath()
{
    const QString configured = qEnvironmentVariable("GLIMPSEHOLD_APP");
    return configured.isEmpty() ? QCoreApplication::applicationDirPath() + u"/../Glimpsehold/glimpsehold"_qs
                                : configured;
}

// The field `name` of /proc/<pid>/task/<tid>/status.
long long statusField(qint64 pid, qint64 tid, const QByteArray &name)
{
    QFile status(u"/proc/%1/task/%2/status"_qs.arg(pid).arg(tid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(name + ':'))
            return line.mid(name.size() + 1).trimmed().toLongLong();
    }
    return 0;
}

struct Counts {
    long long guiWakeups = 0;
    long long processWakeups = 0;
    long long cpuTicks = 0;
};

Counts countsOf(qint64 pid)
{
    Counts counts;
    counts.guiWakeups = statusField(pid, pid, "voluntary_ctxt_switches");
    const QStringList tasks = QDir(u"/proc/%1/task"_qs.arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &task : tasks)
        counts.processWakeups += statusField(pid, task.toLongLong(), "voluntary_ctxt_switches");
    QFile stat(u"/proc/%1/stat"_qs.arg(pid));
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 12)
            counts.cpuTicks = fields[11].toLongLong() + fields[12].toLongLong(); // utime, stime
    }
    return counts;
}

// Settings that turn the tray off, in both suites (its key belongs to the
// data folder's, which is the isolated one while GLIMPSEHOLD_DATA_DIR is set).
void turnTrayOff(const QString &configHome)
{
    const QString folder = configHome + u"/local.glimpsehold.native"_qs;
    QDir().mkpath(folder);
    for (const char *suite : {"local.glimpsehold.native.json", "local.glimpsehold.native.isolated.json"}) {
        QFile file(folder + u'/' + QString::fromLatin1(suite));
        if (file.open(QIODevice::WriteOnly))
            file.write(R"({"trayEnabled": false})");
    }
}

bool trayWindowShown(X11Connection &x)
{
    xcb_connection_t *c = x.get();
    X11Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, x.root()), nullptr));
    if (!tree)
        return false;
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    for (int index = 0; index < xcb_query_tree_children_length(tree.get()); ++index) {
        X11Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[index]), nullptr));
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
            continue;
        if (x.property(children[index], "_NET_WM_NAME").value_or(QByteArray()) == "Glimpsehold Tray")
            return true;
    }
    return false;
}

struct Rates {
    double guiWakeups = 0;
    double processWakeups = 0;
    double cpuMs = 0;
    bool trayShown = false;
};

// One launch: settles, puts the pointer far from the top centre, and counts.
Rates measure(bool withTray, int seconds)
{
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        const QString folder = home.path() + u'/' + QString::fromLatin1(name);
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        environment.insert(QString::fromLatin1(name), folder);
    }
    if (!withTray)
        turnTrayOff(home.path() + u"/XDG_CONFIG_HOME"_qs);
    environment.insert(u"HOME"_qs, home.path());
    environment.insert(u"GLIMPSEHOLD_DATA_DIR"_qs, home.path() + u"/library"_qs);
    environment.insert(u"QT_QPA_PLATFORM"_qs, u"xcb"_qs);
    QProcess app;
    app.setProcessEnvironment(environment);
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    app.setStandardOutputFile(QProcess::nullDevice());

    X11Connection x;
    xcb_warp_pointer(x.get(), XCB_WINDOW_NONE, x.root(), 0, 0, 0, 0, 100, 700);
    xcb_flush(x.get());
    app.start(appPath(), {});
    if (!app.waitForStarted(10000))
        qFatal("could not start %s", qPrintable(appPath()));
    // The launch's own work (the library, the text engine's first load) ends well within this.
    QThread::sleep(8);
    xcb_warp_pointer(x.get(), XCB_WINDOW_NONE, x.root(), 0, 0, 0, 0, 100, 700);
    xcb_flush(x.get());
    QThread::sleep(2);

    Rates rates;
    rates.trayShown = trayWindowShown(x);
    const qint64 pid = app.processId();
    const Counts before = countsOf(pid);
    QThread::sleep(seconds);
    const Counts after = countsOf(pid);
    rates.guiWakeups = double(after.guiWakeups - before.guiWakeups) / seconds;
    rates.processWakeups = double(after.processWakeups - before.processWakeups) / seconds;
    rates.cpuMs = double(after.cpuTicks - before.cpuTicks) * 1000.0 / double(::sysconf(_SC_CLK_TCK)) / seconds;

    app.terminate();
    if (!app.waitForFinished(15000)) {
        app.kill();
        app.waitForFinished(5000);
    }
    return rates;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const int runs = bench::runsArgument(argc, argv, 3);
    const int seconds = bench::runsArgument(argc, argv, 10, 2);
    const bench::VirtualScreen screen(u"1920x1080"_qs);
    if (screen.display().isEmpty())
        return 1;
    qputenv("DISPLAY", screen.display().toLatin1());

    std::vector<double> trayGui, trayProcess, trayCpu, noTrayGui, noTrayProcess, noTrayCpu;
    for (int run = 0; run < runs; ++run) {
        const Rates tray = measure(true, seconds);
        if (!tray.trayShown)
            std::fprintf(stderr, "the tray was not shown in run %d\n", run + 1);
        const Rates none = measure(false, seconds);
        if (none.trayShown)
            std::fprintf(stderr, "the tray was shown though turned off in run %d\n", run + 1);
        std::printf("run %d: GUI thread %.1f vs %.1f wakeups/s, process %.1f vs %.1f, cpu %.2f vs %.2f ms/s\n",
                    run + 1, tray.guiWakeups, none.guiWakeups, tray.processWakeups, none.processWakeups,
                    tray.cpuMs, none.cpuMs);
        trayGui.push_back(tray.guiWakeups);
        trayProcess.push_back(tray.processWakeups);
        trayCpu.push_back(tray.cpuMs);
        noTrayGui.push_back(none.guiWakeups);
        noTrayProcess.push_back(none.processWakeups);
        noTrayCpu.push_back(none.cpuMs);
    }
    const double gui = bench::median(trayGui);
    const double floor = bench::median(noTrayGui);
    std::printf("figure: idle_wakeups_per_s_tray_shown %.2f\n", gui);
    std::printf("figure: idle_wakeups_per_s_no_tray %.2f\n", floor);
    std::printf("figure: idle_wakeups_tray_vs_no_tray_x %.2f\n", (gui + 1) / (floor + 1));
    std::printf("figure: idle_process_wakeups_per_s_tray_shown %.2f\n", bench::median(trayProcess));
    std::printf("figure: idle_process_wakeups_per_s_no_tray %.2f\n", bench::median(noTrayProcess));
    std::printf("figure: idle_cpu_ms_per_s_tray_shown %.3f\n", bench::median(trayCpu));
    std::printf("figure: idle_cpu_ms_per_s_no_tray %.3f\n", bench::median(noTrayCpu));
    return 0;
}
