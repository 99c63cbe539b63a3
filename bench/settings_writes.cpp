// What dragging the floating tray island costs in settings writes: the real
// tray panel on the offscreen platform, its settings in a real file, and the
// island dragged by its handle in 30 moves at 60 a second (half a second),
// as a hand drags it. Counted from the press until the settings have settled
// (past the pause a change waits for others to join it):
//   - settings_writes_per_tray_drag: whole-file replacements of the settings;
//   - settings_syncs_per_tray_drag: the syncs to the disk they make;
//   - settings_gui_blocking_ms_per_tray_drag: the time the GUI thread spent
//     in the file calls of those writes, and settings_gui_blocking_worst_ms
//     the longest single call.
// Each figure is the median of the drags. The settings file is in $TMPDIR
// (a tmpfs syncs in no time: point TMPDIR at a disk to see what a sync costs).
//
// Run a Release build: build/release/bench/settings_writes [drags] (5 by default).

#include "platform/files/FileCalls.h"
#include "platform/settings/SettingsUserDefaults.h"
#include "platform/files/FileTrasher.h"
#include "services/app/AppRouter.h"
#include "services/library/LibraryModel.h"
#include "services/tray/TrayController.h"
#include "services/tray/TrayDisplaysController.h"
#include "tray/RootTrayPlace.h"
#include "tray/TrayDisplayPanelController.h"
#include "platform/x11/X11TrayDesktop.h"
#include "tray/TrayPanelWindow.h"
#include "tray/TrayIslandHandle.h"

#include "BenchRuns.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <vector>

using namespace glimpsehold;

namespace {

class NoTrash final : public FileTrasher {
public:
    std::optional<QString> trash(const QString &) override { return std::nullopt; }
};

// The real calls, counted, and timed where the GUI thread makes them.
class TimedCalls final : public FileCalls {
public:
    std::atomic<int> replacements{0};
    std::atomic<int> syncs{0};

    int rename(const QByteArray &from, const QByteArray &to) override
    {
        ++replacements;
        return timed([&] { return FileCalls::rename(from, to); });
    }
    int openExclusive(const QByteArray &path, mode_t mode) override
    {
        return timed([&] { return FileCalls::openExclusive(path, mode); });
    }
    ssize_t write(int fd, const char *data, size_t size) override
    {
        return timed([&] { return FileCalls::write(fd, data, size); });
    }
    int fdatasync(int fd) override
    {
        ++syncs;
        return timed([&] { return FileCalls::fdatasync(fd); });
    }
    int close(int fd) override
    {
        return timed([&] { return FileCalls::close(fd); });
    }
    int unlink(const QByteArray &path) override
    {
        return timed([&] { return FileCalls::unlink(path); });
    }

    void restart()
    {
        replacements = 0;
        syncs = 0;
        const std::lock_guard lock(m_mutex);
        m_guiMs = 0;
        m_worstMs = 0;
    }
    double guiMs() const
    {
        const std::lock_guard lock(m_mutex);
        return m_guiMs;
    }
    double worstMs() const
    {
        const std::lock_guard lock(m_mutex);
        return m_worstMs;
    }

private:
    template <typename Call>
    auto timed(Call &&call) -> decltype(call())
    {
        if (QThread::currentThread() != m_gui)
            return call();
        QElapsedTimer timer;
        timer.start();
        auto result = call();
        const double ms = bench::msSince(timer);
        const std::lock_guard lock(m_mutex);
        m_guiMs += ms;
        m_worstMs = std::max(m_worstMs, ms);
        return result;
    }

    QThread *m_gui = QThread::currentThread();
    mutable std::mutex m_mutex;
    double m_guiMs = 0;
    double m_worstMs = 0;
};

void sendMouse(QWidget *widget, QEvent::Type type, const QPointF &global, Qt::MouseButtons buttons)
{
    const QPointF local = global - QPointF(widget->mapToGlobal(QPoint(0, 0)));
    QMouseEvent event(type, local, local, global, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Lets the event loop run for `ms`, as time passes for a user.
void runFor(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
}

} // namespace

int main(int argc, char **argv)
{
    bench::offscreenUnlessNamed();
    QApplication application(argc, argv);
    const int drags = bench::runsArgument(argc, argv, 5);
    QTemporaryDir folder;
    TimedCalls files;
    auto settings = std::make_shared<SettingsUserDefaults>(folder.filePath(u"settings.json"_qs), files);
    LibraryModel library(std::make_shared<NoTrash>(), LibraryDirectory(folder.filePath(u"library"_qs)),
                         PreferenceStore(settings));
    library.load();
    AppRouter router;
    TrayServices services{
        .library = library,
        .router = router,
        .staging = DragStaging(folder.filePath(u"drag"_qs)),
        .store = PreferenceStore(settings),
        .connectedDisplays = &TrayDisplayInfo::connected,
        .pointerLocation = [] { return QPointF(100, 900); },
        .clock = Clock::shared(),
        .makeRootPanel = [](TrayController &tray) -> std::unique_ptr<TrayPanelPresenting> {
            return RootTrayPlace::makeRootPanel(tray, false);
        },
    };
    std::vector<double> writes, syncs, blocking, worst;
    {
        TrayController root(services, TrayController::Options());
        auto tray = root.makeDisplayTray(TrayMode::floating, false, [](TrayController &displayTray) {
            return std::make_unique<TrayDisplayPanelController>(displayTray, std::nullopt,
                                                                std::make_unique<X11TrayDesktop>());
        });
        tray->show();
        QWidget *window = dynamic_cast<TrayDisplayPanelController &>(tray->panel()).window();
        QWidget *handle = static_cast<TrayPanelWindow *>(window)->islandHandle();
        runFor(1500);
        for (int drag = 0; drag < drags; ++drag) {
            files.restart();
            const QPointF start = QRectF(window->geometry()).center();
            const QPointF step(drag % 2 == 0 ? 10 : -10, drag % 2 == 0 ? 5 : -5);
            sendMouse(handle, QEvent::MouseButtonPress, start, Qt::LeftButton);
            for (int move = 1; move <= 30; ++move) {
                sendMouse(handle, QEvent::MouseMove, start + step * move, Qt::LeftButton);
                runFor(16);
            }
            sendMouse(handle, QEvent::MouseButtonRelease, start + step * 30, Qt::NoButton);
            runFor(1500); // past the pause before a write
            writes.push_back(files.replacements);
            syncs.push_back(files.syncs);
            blocking.push_back(files.guiMs());
            worst.push_back(files.worstMs());
            std::printf("drag %d: %d writes, %d syncs, %.2f ms on the GUI thread (worst call %.2f ms)\n", drag + 1,
                        files.replacements.load(), files.syncs.load(), files.guiMs(), files.worstMs());
        }
    }
    std::printf("figure: settings_writes_per_tray_drag %.0f\n", bench::median(writes));
    std::printf("figure: settings_syncs_per_tray_drag %.0f\n", bench::median(syncs));
    std::printf("figure: settings_gui_blocking_ms_per_tray_drag %.2f\n", bench::median(blocking));
    std::printf("figure: settings_gui_blocking_worst_ms %.2f\n", bench::median(worst));
    return 0;
}
