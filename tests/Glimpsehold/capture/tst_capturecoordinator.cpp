/*
 * Takes a CaptureCoordinator through whole runs, from the request to the stored image, and checks
 * what it asked of its fakes and what it signalled. init() builds a coordinator that owns the
 * service, overlay and chooser, while the tests keep plain pointers to steer them. Service,
 * overlay and library log into the shared list steps, which gives one order across the three. A
 * Gate holds a run at a chosen point, and m_clock lets a test step through the pause before a
 * full-screen capture.
 */
#include "RawDefaults.h"
#include "TestMain.h"
#include "capture/CaptureAlerts.h"
#include "capture/CaptureMenuItems.h"
#include "platform/time/Clock.h"
#include "platform/x11/DisplayIdentity.h"
#include "services/capture/CaptureCoordinator.h"

#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <coroutine>

using namespace glimpsehold;

namespace {

using namespace std::chrono_literals;

constexpr qint32 editorPID = 20;
constexpr qint32 viewerPID = 30;

// A step that waits until the test lets it go on: `co_await gate.wait()`.
class Gate {
public:
    struct Awaiter {
        Gate *gate;
        // An opened gate stays open, and later waits go on without suspending. The last run of
        // oneRunAtATime() relies on this, as its overlay still points at the opened gate.
        bool await_ready() const noexcept { return gate->m_open; }
        void await_suspend(std::coroutine_handle<> handle) { gate->m_waiting.append(handle); }
        void await_resume() const noexcept {}
    };
    [[nodiscard]] Awaiter wait() { return {this}; }
    void open()
    {
        // The flag is set and the list emptied before the loop, so a coroutine that waits here
        // again while being resumed passes straight through and the list being walked never grows.
        // Handles resume on the caller's stack: when open() returns, the run has reached its next
        // wait or its end.
        m_open = true;
        for (const std::coroutine_handle<> handle : std::exchange(m_waiting, {}))
            handle.resume();
    }
    [[nodiscard]] bool isWaiting() const { return !m_waiting.isEmpty(); }

private:
    bool m_open = false;
    QList<std::coroutine_handle<>> m_waiting;
};

/// What the fakes were asked, in order, across them.
QStringList steps;

class FakeService final : public ScreenCaptureService {
public:
    QImage image = opaqueImage();
    std::optional<GlimpseholdError> failure;
    QList<CaptureTarget> targets;
    int snapshots = 0;
    int preparations = 0;

    ScreenClearance clearScreen() override
    {
        // The callback logs when the clearance is given up, so the expected lists can place that
        // moment against the capture and the store.
        steps << u"clear"_qs;
        return ScreenClearance([] { steps << u"restore"_qs; });
    }

    static QImage opaqueImage()
    {
        // A new QImage has undefined pixels, hence the fill. The colour is opaque because a wholly
        // transparent window capture counts as empty and would not reach the library.
        QImage image(4, 3, QImage::Format_ARGB32);
        image.fill(Qt::darkCyan);
        return image;
    }

    QCoro::Task<QImage> capture(CaptureTarget target) override
    {
        // Logged and recorded before the throw, so a failed run still shows what it asked for. In
        // a coroutine the exception is kept in the task and comes out where the caller awaits it,
        // not at the call.
        steps << u"capture"_qs;
        targets.append(target);
        if (failure)
            throw *failure;
        co_return image;
    }
    void prepare() override { ++preparations; }
    void captureFinished() override { steps << u"finished"_qs; }
    QCoro::Task<ScreenSnapshot> snapshot() override
    {
        steps << u"snapshot"_qs;
        ++snapshots;
        co_return ScreenSnapshot();
    }
};

class FakeOverlay final : public SelectionOverlayPresenting {
public:
    // None, the starting value, means the user cancelled. It is read after the gate opens and is
    // not cleared, so later runs get the same answer.
    std::optional<OverlaySelection> answer;
    Gate *gate = nullptr;
    QList<OverlayMode::Kind> modes;

    QCoro::Task<std::optional<OverlaySelection>> select(OverlayMode mode, ScreenSnapshot) override
    {
        steps << u"select"_qs;
        modes.append(mode.kind);
        if (gate)
            co_await gate->wait();
        co_return answer;
    }
};

class FakeChooser final : public CaptureChooserPresenting {
public:
    void show(const std::optional<QString> &) override { m_open = !m_open; }
    void dismiss() override { m_open = false; }
    bool isOpen() const override { return m_open; }

private:
    bool m_open = false;
};

struct Added {
    QImage image;
    CaptureMode mode;
    std::optional<SourceApp> sourceApp;
    QDateTime at;
};

class FakeLibrary final : public CaptureIntake {
public:
    QList<Added> added;
    Gate *gate = nullptr;
    std::optional<GlimpseholdError> failure;

    QCoro::Task<ScreenshotRecord> addCapture(QImage image, CaptureMode mode, std::optional<SourceApp> sourceApp,
                                             QDateTime at) override
    {
        // The wait and the failure come before the log, so a held or failing store leaves no add
        // step and nothing in added.
        if (gate)
            co_await gate->wait();
        if (failure)
            throw *failure;
        steps << u"add"_qs;
        added.append({image, mode, sourceApp, at});
        ScreenshotRecord record;
        record.id = QUuid::createUuid();
        record.origin = ScreenshotOrigin::captured(mode);
        record.captureNumber = added.size();
        record.sourceApp = sourceApp;
        co_return record;
    }
};

class FakeApplications final : public RunningApplications {
public:
    // The first entry is the front application, so the list must not be empty. The editor is in
    // front while viewerWindow belongs to the viewer, which lets a test tell the two sources
    // apart.
    QList<RunningApplication> running{{editorPID, 1, u"Editor"_qs, u"editor.desktop"_qs},
                                      {viewerPID, 1, u"Viewer"_qs, u"viewer.desktop"_qs}};
    std::optional<RunningApplication> frontmost() override { return running.first(); }
    std::optional<RunningApplication> application(qint32 pid) override
    {
        for (const RunningApplication &app : std::as_const(running)) {
            if (app.pid == pid)
                return app;
        }
        return std::nullopt;
    }
    bool isTerminated(const RunningApplication &) override { return false; }
};

const WindowCandidate viewerWindow{77, QRectF(100, 100, 300, 200), viewerPID};

} // namespace

class tst_CaptureCoordinator : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void entireScreenWaitsThenTakesTheScreenUnderThePointer();
    void theChooserStartsACapture();
    void oneRunAtATime();
    void cancellingTheOverlayLeavesItIdle();
    void areaIsCapturedOnItsDisplay();
    void theWindowsOwnerIsTheSource();
    void ourWindowsStayOffTheScreenUntilThePictureIsTaken_data();
    void ourWindowsStayOffTheScreenUntilThePictureIsTaken();
    void aTransparentWindowIsAnEmptyCapture();
    void failuresReachTheUser();
    void menuItemsStayDisabledForTheWholeRun();
    void theAlertsSayWhatHappened();

private:
    void build();

    // Handed to the coordinator and declared ahead of it, so they outlive it. The clock is not
    // reset between tests, so compare with m_clock.now() and not with a fixed time.
    VirtualClock m_clock;
    test::RawDefaults m_defaults;
    FakeLibrary m_library;
    // Owned by the coordinator: valid from build() until cleanup().
    FakeService *m_service = nullptr;
    FakeOverlay *m_overlay = nullptr;
    FakeChooser *m_chooser = nullptr;
    int m_beeps = 0;
    QStringList m_shownErrors;
    std::unique_ptr<CaptureCoordinator> m_coordinator;
    QList<std::pair<ScreenshotRecord, CaptureContext>> m_captured;
    QStringList m_failures;
};

// Replacing the library also drops its gate pointer, which may still name a Gate local to the last
// test. No coordinator is using the library at this point, because cleanup() has already destroyed
// the old one.
void tst_CaptureCoordinator::init()
{
    steps.clear();
    m_library = FakeLibrary();
    m_beeps = 0;
    m_shownErrors.clear();
    m_captured.clear();
    m_failures.clear();
    build();
}

void tst_CaptureCoordinator::cleanup()
{
    m_coordinator.reset();
}

void tst_CaptureCoordinator::build()
{
    auto service = std::make_unique<FakeService>();
    auto overlay = std::make_unique<FakeOverlay>();
    auto chooser = std::make_unique<FakeChooser>();
    // Taken before the moves below. Moving a unique_ptr hands over the object without relocating
    // it, so these pointers stay good.
    m_service = service.get();
    m_overlay = overlay.get();
    m_chooser = chooser.get();
    CaptureCoordinator::Parts parts{
        std::move(service),
        std::make_unique<SourceAppTracker>(std::make_shared<FakeApplications>(), qint32(10)),
        std::move(overlay),
        std::move(chooser),
        [](qint32) { return QList<WindowCandidate>{viewerWindow}; },
        [this] { ++m_beeps; },
        [this](const QString &message) { m_shownErrors.append(message); },
        &m_clock,
    };
    m_coordinator = std::make_unique<CaptureCoordinator>(m_library, m_defaults, std::move(parts));
    connect(m_coordinator.get(), &CaptureCoordinator::captured, this,
            [this](const ScreenshotRecord &record, const CaptureContext &context) {
                m_captured.append({record, context});
            });
    // While this connection exists, errors land in m_failures and not in m_shownErrors.
    // failuresReachTheUser() cuts it to reach the alert.
    connect(m_coordinator.get(), &CaptureCoordinator::failed, this,
            [this](const QString &message) { m_failures.append(message); });
}

// The pointer is placed first, as the display under it is expected in both the target and the
// context. At 199 ms nothing has been captured; one more makes the 200 that lets the run go on.
// The rest of the run happens inside that second advance(), so its results can be read right after
// it.
void tst_CaptureCoordinator::entireScreenWaitsThenTakesTheScreenUnderThePointer()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    QCursor::setPos(screen->geometry().center());
    const std::uint32_t display = DisplayIdentity::displayID(*screen);

    m_coordinator->capture(CaptureMode::entireScreen);
    QVERIFY(m_coordinator->isCapturing());
    QCOMPARE(m_service->preparations, 1); // the grab is made ready during the pause
    m_clock.advance(199ms);
    QVERIFY(m_service->targets.isEmpty()); // the chooser is still leaving the screen
    m_clock.advance(1ms);
    QCOMPARE(m_service->targets, QList{CaptureTarget::display(display)});
    QCOMPARE(m_service->snapshots, 0);
    QCOMPARE(m_library.added.size(), 1);
    QCOMPARE(m_library.added.first().mode, CaptureMode::entireScreen);
    QCOMPARE(m_library.added.first().image, FakeService::opaqueImage());
    QCOMPARE(m_library.added.first().at, m_clock.now());
    QCOMPARE(m_library.added.first().sourceApp, (SourceApp{u"Editor"_qs, u"editor.desktop"_qs}));
    QCOMPARE(m_captured.size(), 1);
    QCOMPARE(m_captured.first().second, CaptureContext{display});
    QVERIFY(!m_coordinator->isCapturing());
    QCOMPARE(m_beeps, 0);
}

void tst_CaptureCoordinator::theChooserStartsACapture()
{
    m_overlay->answer = OverlaySelection::area(QRectF(10, 10, 50, 40), 5);
    emit m_chooser->opened();
    // Checked before a mode is chosen, so this preparation comes from the opening and not from the
    // run.
    QCOMPARE(m_service->preparations, 1); // while the user picks
    emit m_chooser->chosen(CaptureMode::area);
    QCOMPARE(m_library.added.size(), 1);
    QCOMPARE(m_library.added.first().mode, CaptureMode::area);
}

// The first run is held inside the overlay. The two requests made meanwhile are refused with a
// beep apiece, and they are dropped, not queued: opening the gate yields one image, not three.
void tst_CaptureCoordinator::oneRunAtATime()
{
    Gate picking;
    m_overlay->gate = &picking;
    m_overlay->answer = OverlaySelection::area(QRectF(10, 10, 50, 40), 5);
    m_coordinator->capture(CaptureMode::area);
    QVERIFY(picking.isWaiting());
    m_coordinator->capture(CaptureMode::window);
    m_coordinator->capture(CaptureMode::area);
    QCOMPARE(m_beeps, 2);
    QCOMPARE(m_overlay->modes, QList{OverlayMode::Kind::area}); // the second run went no further

    picking.open();
    QCOMPARE(m_library.added.size(), 1);
    QCOMPARE(m_captured.size(), 1);
    QVERIFY(!m_coordinator->isCapturing());
    m_coordinator->capture(CaptureMode::area); // idle again: no beep
    QCOMPARE(m_beeps, 2);
    QCOMPARE(m_library.added.size(), 2);
}

// A cancelled selection is no error, so neither a signal nor an alert follows and no image is
// asked for. The second pass also shows that the first left the coordinator ready for another run.
void tst_CaptureCoordinator::cancellingTheOverlayLeavesItIdle()
{
    for (const CaptureMode mode : {CaptureMode::window, CaptureMode::area}) {
        m_overlay->answer.reset();
        m_coordinator->capture(mode);
        QVERIFY(!m_coordinator->isCapturing());
    }
    QCOMPARE(m_overlay->modes, (QList{OverlayMode::Kind::window, OverlayMode::Kind::area}));
    QVERIFY(m_service->targets.isEmpty());
    QVERIFY(m_library.added.isEmpty());
    QVERIFY(m_captured.isEmpty());
    QVERIFY(m_failures.isEmpty());
    QVERIFY(m_shownErrors.isEmpty());
}

void tst_CaptureCoordinator::areaIsCapturedOnItsDisplay()
{
    // The half pixel must arrive unrounded, and the selection's display number, 42, goes into both
    // the target and the context.
    const QRectF area(10.5, 20, 50, 40);
    m_overlay->answer = OverlaySelection::area(area, 42);
    m_coordinator->capture(CaptureMode::area);
    QCOMPARE(m_service->snapshots, 1); // the overlay shows the screens frozen
    QCOMPARE(m_service->targets, QList{CaptureTarget::area(area, 42)});
    QCOMPARE(m_captured.first().second, CaptureContext{42});
}

// Three owners, three outcomes. Process 30 is found and gives Viewer. 4242 is named but not found,
// so the front application, Editor, stands in. A window with no process at all gets no source, not
// even the front one.
void tst_CaptureCoordinator::theWindowsOwnerIsTheSource()
{
    m_overlay->answer = OverlaySelection::ofWindow(viewerWindow);
    m_coordinator->capture(CaptureMode::window);
    QCOMPARE(m_service->targets, QList{CaptureTarget::window(77)});
    QCOMPARE(m_library.added.size(), 1);
    // the editor is in front, but the window is the viewer's
    QCOMPARE(m_library.added.first().sourceApp, (SourceApp{u"Viewer"_qs, u"viewer.desktop"_qs}));
    QCOMPARE(m_captured.first().second,
             CaptureContext{DisplayIdentity::displayID(*QGuiApplication::primaryScreen())});

    // an owner that is no running application leaves the front one
    m_overlay->answer = OverlaySelection::ofWindow({78, QRectF(0, 0, 50, 50), 4242});
    m_coordinator->capture(CaptureMode::window);
    QCOMPARE(m_library.added.last().sourceApp, (SourceApp{u"Editor"_qs, u"editor.desktop"_qs}));

    // a window whose process nobody knows (a remote client) names no application
    m_overlay->answer = OverlaySelection::ofWindow({79, QRectF(0, 0, 50, 50), std::nullopt});
    m_coordinator->capture(CaptureMode::window);
    QCOMPARE(m_library.added.size(), 3);
    QCOMPARE(m_library.added.last().sourceApp, std::nullopt);
}

// The rows fix one order: clear before the screen is read, restore after the last picture but
// before add, so the windows don't wait for the library, and finished at the end. A cancelled run
// skips capture and add, yet still restores and finishes.
void tst_CaptureCoordinator::ourWindowsStayOffTheScreenUntilThePictureIsTaken_data()
{
    QTest::addColumn<CaptureMode>("mode");
    QTest::addColumn<bool>("picked");
    QTest::addColumn<QStringList>("expected");
    const QString clear = u"clear"_qs, snapshot = u"snapshot"_qs, select = u"select"_qs, capture = u"capture"_qs,
                  restore = u"restore"_qs, add = u"add"_qs, finished = u"finished"_qs;
    // The capture's memory goes once the image is stored or the run is given up.
    QTest::newRow("entire screen") << CaptureMode::entireScreen << true
                                   << QStringList{clear, capture, restore, add, finished};
    QTest::newRow("area") << CaptureMode::area << true
                          << QStringList{clear, snapshot, select, capture, restore, add, finished};
    QTest::newRow("window") << CaptureMode::window << true
                            << QStringList{clear, snapshot, select, capture, restore, add, finished};
    QTest::newRow("cancelled") << CaptureMode::area << false
                               << QStringList{clear, snapshot, select, restore, finished};
}

void tst_CaptureCoordinator::ourWindowsStayOffTheScreenUntilThePictureIsTaken()
{
    QFETCH(CaptureMode, mode);
    QFETCH(bool, picked);
    QFETCH(QStringList, expected);
    // With picked false the answer keeps its initial none, which cancels. The entire screen never
    // asks the overlay, so the answer set for it has no effect.
    if (picked && mode == CaptureMode::area)
        m_overlay->answer = OverlaySelection::area(QRectF(10, 10, 50, 40), 5);
    else if (picked)
        m_overlay->answer = OverlaySelection::ofWindow(viewerWindow);
    m_coordinator->capture(mode);
    m_clock.advance(CaptureCoordinator::entireScreenPause);
    QTRY_VERIFY(!m_coordinator->isCapturing());
    QCOMPARE(steps, expected);
}

// A window picture without one visible pixel ends the run through failed(), before anything is
// stored. The image stays set in the fake, so the second run gets identical pixels and only the
// kind of selection differs.
void tst_CaptureCoordinator::aTransparentWindowIsAnEmptyCapture()
{
    QImage clear(40, 30, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    m_service->image = clear;
    m_overlay->answer = OverlaySelection::ofWindow(viewerWindow);
    m_coordinator->capture(CaptureMode::window);
    QCOMPARE(m_failures, QStringList{GlimpseholdError::emptyCapture().message()});
    QVERIFY(m_library.added.isEmpty());
    QVERIFY(m_captured.isEmpty());
    QVERIFY(!m_coordinator->isCapturing());

    // the same image of an area is what the user dragged: kept
    m_overlay->answer = OverlaySelection::area(QRectF(0, 0, 40, 30), 1);
    m_coordinator->capture(CaptureMode::area);
    QCOMPARE(m_library.added.size(), 1);
}

// Four failing runs on one coordinator, so each must leave it fit for the next. The first stops at
// the service and never reaches the library; the second gets its image and fails in the store.
void tst_CaptureCoordinator::failuresReachTheUser()
{
    m_overlay->answer = OverlaySelection::area(QRectF(0, 0, 40, 30), 1);
    // the platform's failure and the library's, through failed()
    m_service->failure = GlimpseholdError::captureTargetUnavailable();
    m_coordinator->capture(CaptureMode::area);
    m_service->failure.reset();
    m_library.failure = GlimpseholdError::writeFailed(u"/library/Originals/x.png"_qs, u"No space left on device."_qs);
    m_coordinator->capture(CaptureMode::area);
    QCOMPARE(m_failures, (QStringList{GlimpseholdError::captureTargetUnavailable().message(),
                                      m_library.failure->message()}));
    QCOMPARE(steps.count(u"finished"_qs), 2); // failed runs give the capture's memory back too
    QVERIFY(m_shownErrors.isEmpty());
    QVERIFY(!m_coordinator->isCapturing());

    // while nothing listens, the alert shows it
    disconnect(m_coordinator.get(), &CaptureCoordinator::failed, nullptr, nullptr);
    // The library's failure is still set, so this run fails like the one before and only the route
    // to the user differs.
    m_coordinator->capture(CaptureMode::area);
    QCOMPARE(m_shownErrors, QStringList{m_library.failure->message()});

    // a refusal of the screen asks for the permission instead
    QSignalSpy permissionAlerts(m_coordinator.get(), &CaptureCoordinator::permissionNeeded);
    m_library.failure.reset();
    m_service->failure = GlimpseholdError::screenRecordingDenied();
    m_coordinator->capture(CaptureMode::area);
    QCOMPARE(permissionAlerts.count(), 1);
    QCOMPARE(m_shownErrors.size(), 1);
    QVERIFY(m_library.added.isEmpty());
}

void tst_CaptureCoordinator::menuItemsStayDisabledForTheWholeRun()
{
    CaptureMenuItems items(*m_coordinator);
    QStringList labels;
    for (const QAction *action : items.actions())
        labels.append(action->text());
    QCOMPARE(labels, (QStringList{u"Capture Entire Screen"_qs, u"Capture Window"_qs, u"Capture Selected Area"_qs}));
    const auto enabled = [&items] {
        QList<bool> states;
        for (const QAction *action : items.actions())
            states.append(action->isEnabled());
        return states;
    };
    const QList<bool> allEnabled{true, true, true};
    const QList<bool> allDisabled{false, false, false};
    QCOMPARE(enabled(), allEnabled);

    // Two gates stop the same run in two places. Opening the first carries it on until it hangs at
    // the second, so the items can be checked in both.
    Gate picking;
    Gate writing;
    m_overlay->gate = &picking;
    m_library.gate = &writing;
    m_overlay->answer = OverlaySelection::ofWindow(viewerWindow);
    // Index 1 is Capture Window, by the order of the labels checked above.
    items.actions()[1]->trigger();
    QCOMPARE(enabled(), allDisabled); // while the overlay is up
    picking.open();
    QVERIFY(writing.isWaiting());
    QCOMPARE(enabled(), allDisabled); // while the library writes
    writing.open();
    QCOMPARE(enabled(), allEnabled);
    QCOMPARE(m_library.added.size(), 1);
    QCOMPARE(m_library.added.first().mode, CaptureMode::window);
}

// Both calls return a box that is already visible without waiting for an answer; a blocking one
// would hang the test here. The unique_ptr takes the box over and deletes it when the test ends.
void tst_CaptureCoordinator::theAlertsSayWhatHappened()
{
    const QString reason = GlimpseholdError::captureTargetUnavailable().message();
    std::unique_ptr<QMessageBox> failed(CaptureAlerts::showError(reason));
    QCOMPARE(failed->text(), u"Screenshot Failed"_qs);
    QCOMPARE(failed->informativeText(), reason);
    QCOMPARE(failed->icon(), QMessageBox::Warning);
    QCOMPARE(failed->buttons().size(), 1);
    QVERIFY(failed->isVisible());
    QCOMPARE(failed->windowModality(), Qt::ApplicationModal); // and returns at once

    std::unique_ptr<QMessageBox> permission(CaptureAlerts::showPermissionNeeded());
    QCOMPARE(permission->text(), u"Screen Recording Permission Needed"_qs);
    // What is true on this desktop, and no button to a settings page it lacks.
    QCOMPARE(permission->informativeText(),
             u"This desktop session doesn’t let Glimpsehold read the screen, so it can’t take screenshots. Sign in "
             u"to a session that allows screen capture, such as an X11 session, then open Glimpsehold again."_qs);
    QCOMPARE(permission->buttons().size(), 1);
    QCOMPARE(permission->standardButton(permission->buttons().first()), QMessageBox::Ok);
    QVERIFY(permission->isVisible());
}

GLIMPSEHOLD_TEST_MAIN(tst_CaptureCoordinator)
#include "tst_capturecoordinator.moc"
