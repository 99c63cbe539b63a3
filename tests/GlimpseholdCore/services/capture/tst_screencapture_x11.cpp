#include "TestMain.h"
#include "TestSupport.h"
#include "X11TestDisplay.h"
#include "platform/time/Clock.h"
#include "platform/x11/DisplayIdentity.h"
#include "platform/x11/X11CaptureExclusion.h"
#include "platform/x11/X11Coordinates.h"
#include "platform/x11/X11ScreenCaptureService.h"
#include "platform/x11/X11WindowList.h"
#include "services/app/Detached.h"
#include "services/capture/WindowCandidates.h"
#include "services/images/PNGEncoder.h"

#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>
#include <QScreen>
#include <QTest>

using namespace glimpsehold;

// Runs at QT_SCALE_FACTOR=2 (see main): every logical rectangle below is half
// the native one, so a mix-up of the two spaces shows.

namespace {

constexpr QRgb blue = 0xff3366cc;
constexpr QRgb fixtureGreen = 0xff2a9d8f; // what FixtureWindowProcess paints
constexpr QRgb red = 0xffff0000;

qint32 ownPID()
{
    return qint32(QCoreApplication::applicationPid());
}

std::uint32_t primaryDisplay()
{
    return DisplayIdentity::displayID(*QGuiApplication::primaryScreen());
}

bool contains(const QImage &image, QRgb colour)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) == colour)
                return true;
        }
    }
    return false;
}

// test::run waits forever for a task that throws (QCoro's waitFor never
// leaves its loop then), so the error is carried out of the task by hand.
// Plain statements around the co_await: g++ 12 mishandles a co_await inside
// a braced initializer.
QImage runCapture(ScreenCaptureService &service, const CaptureTarget &target)
{
    std::exception_ptr error;
    auto guarded = [&error](ScreenCaptureService &service, CaptureTarget target) -> QCoro::Task<QImage> {
        QImage image;
        try {
            image = co_await service.capture(target);
        } catch (...) {
            error = std::current_exception();
        }
        co_return image;
    };
    QImage image = test::run(guarded(service, target));
    if (error)
        std::rethrow_exception(error);
    return image;
}

// A panel of ours, as the tray or a notice would be.
class RedPanel final : public QRasterWindow {
public:
    explicit RedPanel(const QRect &geometry)
    {
        setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
        setGeometry(geometry);
    }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(QRect(QPoint(), size()), QColor(red)); }
};

} // namespace

class tst_ScreenCapture : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void screensKeepTheirNativeOrigin();
    void displayCaptureHasTheNativeSize();
    void areaCaptureIsExactlyTheWindowsPixels();
    void stripsReadWhatSharedMemoryReads();
    void aHeldImageKeepsItsPixels();
    void grabMemoryIsReadyThenKeptForAWhile();
    void whileTextIsReadNothingIsKept();
    void aComingCaptureTakesOverTheStartUpPreparation();
    void missingTargetsAreUnavailable();
    void windowsWithoutAWindowManager();
    void aWindowThatDoesNotNameItsProcessIsPickedByItsClient();
    void windowsUnderAWindowManager();
    void windowCaptureUnderOpenbox();
    void ownPanelsStayOutOfCaptures();
    void theScreenIsReadOnceWhatOurWindowsCoveredHasRepainted();
    void aWindowTheAppHidesMeanwhileStaysHidden();

private:
    QImage capture(const CaptureTarget &target) { return runCapture(m_service, target); }
    void expectUnavailable(const CaptureTarget &target);
    void startOpenbox();

    std::unique_ptr<test::X11TestDisplay> m_x;
    X11ScreenCaptureService m_service;
    test::OpenboxProcess m_openbox;
};

void tst_ScreenCapture::initTestCase()
{
    if (QGuiApplication::platformName() != u"xcb"_qs)
        QSKIP("needs an X server");
    m_x = std::make_unique<test::X11TestDisplay>();
    QVERIFY(m_x->isOpen());
    QVERIFY(!X11WindowList().hasWindowManager());
}

void tst_ScreenCapture::cleanupTestCase()
{
    m_openbox.stop();
    m_x.reset();
}

void tst_ScreenCapture::screensKeepTheirNativeOrigin()
{
    const QList<ScreenScale> screens = X11Coordinates::screens();
    QCOMPARE(screens.size(), 1);
    QCOMPARE(screens.first().scale, 2.0);
    QCOMPARE(screens.first().native(), X11ScreenGrabber().rootGeometry());
    QCOMPARE(QSizeF(screens.first().logical.size()), QSizeF(screens.first().native().size()) / 2);
}

void tst_ScreenCapture::displayCaptureHasTheNativeSize()
{
    const xcb_window_t window = m_x->createWindow({200, 100, 240, 160}, blue);
    m_x->map(window);
    const QImage image = capture(CaptureTarget::display(primaryDisplay()));
    QCOMPARE(QRect(QPoint(), image.size()), X11ScreenGrabber().rootGeometry());
    QCOMPARE(image.pixel(205, 105), blue);
    QCOMPARE(image.pixel(439, 259), blue);
    m_x->destroy(window);
}

void tst_ScreenCapture::areaCaptureIsExactlyTheWindowsPixels()
{
    const xcb_window_t window = m_x->createWindow({200, 100, 240, 160}, blue);
    m_x->map(window);
    const QImage image = capture(CaptureTarget::area({100, 50, 120, 80}, primaryDisplay()));
    QCOMPARE(image.size(), QSize(240, 160));
    QCOMPARE(test::uniformColour(image), blue);
    // half a point more on each side is one more native pixel, not the window's
    const QImage grown = capture(CaptureTarget::area({99.5, 49.5, 121, 81}, primaryDisplay()));
    QCOMPARE(grown.size(), QSize(242, 162));
    QCOMPARE(test::uniformColour(grown.copy(1, 1, 240, 160)), blue);
    QVERIFY(test::uniformColour(grown) != blue);
    m_x->destroy(window);

    // cut to its display: the last 10 points of the screen, 20 pixels
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QImage corner = capture(CaptureTarget::area(QRectF(screen.right() - 9, screen.bottom() - 9, 50, 50),
                                                      primaryDisplay()));
    QCOMPARE(corner.size(), QSize(20, 20));
}

void tst_ScreenCapture::stripsReadWhatSharedMemoryReads()
{
    const xcb_window_t window = m_x->createWindow({0, 0, 300, 700}, blue);
    m_x->map(window);
    X11ScreenGrabber shared;
    X11ScreenGrabber strips(false);
    QVERIFY(shared.usesSharedMemory());
    const QRect root = shared.rootGeometry();
    QCOMPARE(strips.grab(root), shared.grab(root)); // a full screen spans several strips
    QCOMPARE(test::uniformColour(strips.grab({10, 10, 280, 680})), blue);
    m_x->destroy(window);
}

void tst_ScreenCapture::aHeldImageKeepsItsPixels()
{
    const QRect rect(200, 100, 240, 160);
    const xcb_window_t first = m_x->createWindow(rect, blue);
    m_x->map(first);
    auto grabber = std::make_unique<X11ScreenGrabber>();
    const QImage held = grabber->grab(rect);
    m_x->destroy(first);
    const xcb_window_t second = m_x->createWindow(rect, fixtureGreen);
    m_x->map(second);
    const QImage next = grabber->grab(rect); // must not reuse the memory of the image still held
    grabber.reset();                         // nor free it with the grabber
    QCOMPARE(test::uniformColour(held), blue);
    QCOMPARE(test::uniformColour(next), fixtureGreen);
    m_x->destroy(second);
}

void tst_ScreenCapture::grabMemoryIsReadyThenKeptForAWhile()
{
    using namespace std::chrono_literals;
    VirtualClock clock;
    const auto grabber = std::make_shared<X11ScreenGrabber>();
    X11ScreenCaptureService service({.clock = &clock, .grabber = grabber});
    QVERIFY(!grabber->keepsMemory()); // not while the app starts
    clock.advance(X11ScreenCaptureService::prepareAfterStart);
    QTRY_VERIFY(grabber->keepsMemory()); // made ready off the GUI thread
    QTRY_VERIFY(PNGEncoder::keepsMemory());
    const CaptureTarget display = CaptureTarget::display(primaryDisplay());

    QImage held = runCapture(service, display);
    QVERIFY(!grabber->keepsMemory()); // the image is the memory
    held = QImage();
    QTRY_VERIFY(grabber->keepsMemory()); // once the worker's copy of the result is gone too
    service.captureFinished();
    clock.advance(X11ScreenCaptureService::keepAfterGrab - 1s);
    QVERIFY(grabber->keepsMemory());
    QVERIFY(PNGEncoder::keepsMemory());
    clock.advance(1s);
    QVERIFY(!grabber->keepsMemory());
    QTRY_VERIFY(!PNGEncoder::keepsMemory()); // given back off the GUI thread

    // Memory still in use when the time is up is given back when its image goes.
    held = grabber->grab(grabber->rootGeometry());
    grabber->releaseKept();
    held = QImage();
    QVERIFY(!grabber->keepsMemory());

    service.prepare(); // a capture is coming
    QTRY_VERIFY(grabber->keepsMemory());
}

void tst_ScreenCapture::whileTextIsReadNothingIsKept()
{
    using namespace std::chrono_literals;
    VirtualClock clock;
    const auto grabber = std::make_shared<X11ScreenGrabber>();
    X11ScreenCaptureService service({.clock = &clock, .grabber = grabber});
    service.prepare();
    QTRY_VERIFY(grabber->keepsMemory());
    QTRY_VERIFY(PNGEncoder::keepsMemory());
    service.setReadingText(true);
    QVERIFY(!grabber->keepsMemory());
    QTRY_VERIFY(!PNGEncoder::keepsMemory());

    // A capture meanwhile gives back what it made ready once done with it:
    // the screen's segment with its image, not kept for another grab.
    service.prepare();
    QTRY_VERIFY(grabber->keepsMemory());
    QTRY_VERIFY(PNGEncoder::keepsMemory());
    QImage held = runCapture(service, CaptureTarget::display(primaryDisplay()));
    QCOMPARE(grabber->segmentCount(), 1);
    held = QImage();
    QTRY_COMPARE(grabber->segmentCount(), 0);
    QVERIFY(PNGEncoder::keepsMemory()); // its PNG is yet to be written
    service.captureFinished();
    QTRY_VERIFY(!PNGEncoder::keepsMemory());

    // A snapshot's segment goes once the capture is cut out of it.
    ScreenSnapshot snapshot = test::run(service.snapshot());
    QCOMPARE(grabber->segmentCount(), 1);
    held = test::run(service.crop(CaptureTarget::area({100, 50, 120, 80}, primaryDisplay()),
                                  std::exchange(snapshot, {})));
    QVERIFY(!held.isNull());
    QTRY_COMPARE(grabber->segmentCount(), 0);

    // The reading ends soon after: ready again for the next capture of the
    // burst once no other reading followed, for the rest of the keep.
    clock.advance(X11ScreenCaptureService::keepAfterGrab - X11ScreenCaptureService::readingSettled - 1s);
    service.setReadingText(false);
    QVERIFY(WorkPools::userInitiated()->waitForDone(5000));
    QVERIFY(!grabber->keepsMemory());
    clock.advance(X11ScreenCaptureService::readingSettled);
    QTRY_VERIFY(grabber->keepsMemory());
    QTRY_VERIFY(PNGEncoder::keepsMemory());
    clock.advance(1s);
    QVERIFY(!grabber->keepsMemory());
    QTRY_VERIFY(!PNGEncoder::keepsMemory());

    // A reading that ends later makes nothing ready.
    service.setReadingText(true);
    service.setReadingText(false);
    clock.advance(X11ScreenCaptureService::readingSettled);
    QVERIFY(WorkPools::userInitiated()->waitForDone(5000));
    QCOMPARE(grabber->segmentCount(), 0);
    QVERIFY(!PNGEncoder::keepsMemory());
}

void tst_ScreenCapture::aComingCaptureTakesOverTheStartUpPreparation()
{
    VirtualClock clock;
    const auto grabber = std::make_shared<X11ScreenGrabber>();
    X11ScreenCaptureService service({.clock = &clock, .grabber = grabber});
    service.prepare(); // the chooser opened right after start-up
    QTRY_VERIFY(grabber->keepsMemory());
    const QImage held = runCapture(service, CaptureTarget::display(primaryDisplay()));
    // The start-up's own preparation would make a second segment beside the one in use.
    clock.advance(X11ScreenCaptureService::prepareAfterStart);
    QVERIFY(WorkPools::userInitiated()->waitForDone(5000));
    QVERIFY(!grabber->keepsMemory());
}

void tst_ScreenCapture::expectUnavailable(const CaptureTarget &target)
{
    try {
        capture(target);
        QFAIL(qPrintable(QDebug::toString(target) + u" was captured"_qs));
    } catch (const GlimpseholdError &error) {
        QCOMPARE(error.kind(), GlimpseholdError::Kind::captureTargetUnavailable);
        QCOMPARE(error.message(), u"The screen or window is no longer available."_qs);
    }
}

void tst_ScreenCapture::missingTargetsAreUnavailable()
{
    const xcb_window_t closed = m_x->createWindow({10, 10, 100, 100}, blue);
    m_x->map(closed);
    m_x->destroy(closed); // between picking and capturing
    expectUnavailable(CaptureTarget::window(closed));
    const xcb_window_t hidden = m_x->createWindow({10, 10, 100, 100}, blue);
    expectUnavailable(CaptureTarget::window(hidden));
    expectUnavailable(CaptureTarget::display(primaryDisplay() ^ 1)); // unplugged
    expectUnavailable(CaptureTarget::area({-500, -500, 100, 100}, primaryDisplay()));
    expectUnavailable(CaptureTarget::area({10, 10, 100, 100}, primaryDisplay() ^ 1));
}

void tst_ScreenCapture::windowsWithoutAWindowManager()
{
    test::FixtureWindowProcess other("viewer", "FixtureViewer", {600, 200, 300, 200});
    QVERIFY(other.isRunning());
    const QList<WindowCandidate> candidates = WindowCandidates::onScreen(ownPID());
    QCOMPARE(candidates.size(), 1); // windows without _NET_WM_PID are no one's
    QCOMPARE(candidates.first(), (WindowCandidate{other.window(), QRectF(300, 100, 150, 100), qint32(other.pid())}));

    const QImage image = capture(CaptureTarget::window(other.window()));
    QCOMPARE(image.size(), QSize(300, 200));
    QCOMPARE(test::uniformColour(image), fixtureGreen);
}

void tst_ScreenCapture::aWindowThatDoesNotNameItsProcessIsPickedByItsClient()
{
    test::FixtureWindowProcess other("xterm", "XTerm", {600, 200, 300, 200}, false);
    QVERIFY(other.isRunning());
    QVERIFY(!m_x->isOpen() || !X11Connection::shared().property(other.window(), "_NET_WM_PID"));
    // the X server knows which client made the window, and that client's process
    const QList<WindowCandidate> candidates = WindowCandidates::onScreen(ownPID());
    QCOMPARE(candidates.size(), 1);
    QCOMPARE(candidates.first(), (WindowCandidate{other.window(), QRectF(300, 100, 150, 100), qint32(other.pid())}));
    QCOMPARE(X11WindowList().applicationHints(other.window()).pid, qint32(other.pid()));
}

void tst_ScreenCapture::windowsUnderAWindowManager()
{
    test::FixtureWindowProcess other("viewer", "FixtureViewer", {0, 0, 50, 50});
    QVERIFY(other.isRunning());
    const std::uint32_t pid = std::uint32_t(other.pid());
    const auto window = [&](const QRect &rect, std::uint32_t owner) {
        const xcb_window_t id = m_x->createWindow(rect, blue);
        m_x->setCardinals(id, "_NET_WM_PID", {owner});
        m_x->map(id);
        return id;
    };
    const xcb_window_t framed = window({100, 600, 200, 100}, pid);
    m_x->setCardinals(framed, "_NET_FRAME_EXTENTS", {4, 4, 20, 4});
    const xcb_window_t shadowed = window({400, 600, 200, 200}, pid);
    m_x->setCardinals(shadowed, "_GTK_FRAME_EXTENTS", {10, 10, 10, 10});
    const xcb_window_t dock = window({700, 600, 200, 100}, pid);
    m_x->setAtoms(dock, "_NET_WM_WINDOW_TYPE", {"_NET_WM_WINDOW_TYPE_DOCK"});
    const xcb_window_t ours = window({1000, 600, 200, 100}, std::uint32_t(ownPID()));
    const xcb_window_t elsewhere = window({1300, 600, 200, 100}, pid);
    m_x->setCardinals(elsewhere, "_NET_WM_DESKTOP", {1});
    const xcb_window_t minimized = window({1600, 600, 200, 100}, pid);
    m_x->setAtoms(minimized, "_NET_WM_STATE", {"_NET_WM_STATE_HIDDEN"});
    const auto cleanup = qScopeGuard([&] {
        m_x->stopActingAsWindowManager();
        for (const xcb_window_t id : {framed, shadowed, dock, ours, elsewhere, minimized})
            m_x->destroy(id);
    });

    m_x->actAsWindowManager();
    m_x->setCardinals(m_x->root(), "_NET_CURRENT_DESKTOP", {0});
    // bottom to top; the fixture's own window is not managed
    m_x->setWindows(m_x->root(), "_NET_CLIENT_LIST_STACKING", {shadowed, ours, framed, dock, elsewhere, minimized});
    m_x->sync();
    const QList<WindowCandidate> candidates = WindowCandidates::onScreen(ownPID());
    QCOMPARE(candidates,
             (QList<WindowCandidate>{{framed, QRectF(48, 290, 104, 62), qint32(pid)},
                                     {shadowed, QRectF(205, 305, 90, 90), qint32(pid)}}));

    // the frame is what a window capture takes
    const QImage image = capture(CaptureTarget::window(framed));
    QCOMPARE(image.size(), QSize(208, 124));
    QCOMPARE(test::uniformColour(image.copy(4, 20, 200, 100)), blue);

    // Without the window manager a list it left behind is not believed: the
    // root's children are, and without a current desktop the one on desktop 1
    // shows too.
    m_x->stopActingAsWindowManager();
    m_x->setWindows(m_x->root(), "_NET_CLIENT_LIST_STACKING", {shadowed, framed});
    m_x->sync();
    QList<std::uint32_t> ids;
    for (const WindowCandidate &candidate : WindowCandidates::onScreen(ownPID()))
        ids.append(candidate.id);
    QCOMPARE(ids, (QList<std::uint32_t>{elsewhere, shadowed, framed})); // top-most (last created) first
    m_x->removeProperty(m_x->root(), "_NET_CLIENT_LIST_STACKING");
}

void tst_ScreenCapture::startOpenbox()
{
    const QString problem = m_openbox.start(*m_x);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void tst_ScreenCapture::windowCaptureUnderOpenbox()
{
    startOpenbox();
    test::FixtureWindowProcess other("viewer", "FixtureViewer", {600, 200, 300, 200});
    QVERIFY(other.isRunning());
    X11WindowList list;
    QTRY_VERIFY_WITH_TIMEOUT(list.clientWindows().contains(other.window()), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(list.facts(other.window())->isViewable, 10000);
    const WindowFacts facts = *list.facts(other.window());
    QVERIFY2(facts.nativeFrame.height() > 200, "openbox puts a title bar on the frame");

    const QList<WindowCandidate> candidates = WindowCandidates::onScreen(ownPID());
    QCOMPARE(candidates.size(), 1);
    QCOMPARE(candidates.first().id, other.window());
    QCOMPARE(candidates.first().frame, QRectF(facts.nativeFrame.topLeft() / 2.0, QSizeF(facts.nativeFrame.size()) / 2));

    const QImage image = capture(CaptureTarget::window(other.window()));
    QCOMPARE(image.size(), facts.nativeFrame.size());
    QCOMPARE(image.pixel(image.width() / 2, image.height() - 50), fixtureGreen);
    QVERIFY(image.pixel(image.width() / 2, 2) != fixtureGreen); // the title bar
}

void tst_ScreenCapture::ownPanelsStayOutOfCaptures()
{
    startOpenbox();
    const xcb_window_t window = m_x->createWindow({200, 100, 240, 160}, blue);
    m_x->map(window);
    QTRY_VERIFY_WITH_TIMEOUT(m_x->isViewable(window), 10000);
    // where its inside lies now that openbox framed it, in points
    const QRect client = m_x->rootGeometry(window);
    const QRectF clientArea(QPointF(client.topLeft()) / 2, QSizeF(client.size()) / 2);

    // A window of ours over it, registered nowhere: being ours is enough.
    RedPanel panel(clientArea.toRect().adjusted(10, 10, -10, -10));
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QTRY_VERIFY_WITH_TIMEOUT(contains(X11ScreenGrabber().grab(client), red), 5000);

    X11ScreenCaptureService service;
    for (const CaptureTarget &target : {CaptureTarget::area(clientArea, primaryDisplay()), CaptureTarget::window(window),
                                        CaptureTarget::display(primaryDisplay())}) {
        const QImage image = runCapture(service, target);
        QVERIFY(!contains(image, red));
        QTRY_VERIFY(m_x->isViewable(xcb_window_t(panel.winId()))); // shown again after the grab
    }
    m_x->destroy(window);
}

void tst_ScreenCapture::theScreenIsReadOnceWhatOurWindowsCoveredHasRepainted()
{
    using namespace std::chrono_literals;
    VirtualClock clock;
    X11CaptureExclusion exclusion(X11Connection::shared(), clock, 200ms);
    RedPanel panel({100, 100, 200, 100});
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));

    // the capture starts: our windows leave the screen
    const xcb_window_t id = xcb_window_t(panel.winId());
    ScreenClearance clearance = exclusion.clear();
    QTRY_VERIFY(!m_x->isViewable(id));
    clock.advance(100ms);
    QCoro::Task<ScreenClearance> settling = exclusion.clearAndSettle();
    for (int step = 0; step < 10; ++step) { // at most 50 ms while the X server takes the panel off
        QTest::qWait(10);
        clock.advance(5ms);
    }
    QVERIFY(!settling.isReady()); // at least 50 ms of the settle pause are left
    clock.advance(50ms);
    QTRY_VERIFY(settling.isReady());
    clearance.restore();
    QTRY_VERIFY(m_x->isViewable(id));

    // with nothing of ours on the screen and the pause over, a read waits for nothing
    panel.hide();
    QCoro::Task<ScreenClearance> again = exclusion.clearAndSettle();
    QVERIFY(again.isReady());
}

void tst_ScreenCapture::aWindowTheAppHidesMeanwhileStaysHidden()
{
    using namespace std::chrono_literals;
    VirtualClock clock;
    X11CaptureExclusion exclusion(X11Connection::shared(), clock, 200ms);
    RedPanel dismissed({100, 100, 200, 100}); // a notice that times out while the user picks
    RedPanel kept({400, 100, 200, 100});
    for (RedPanel *panel : {&dismissed, &kept}) {
        panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(panel));
    }
    ScreenClearance clearance = exclusion.clear();
    QTRY_VERIFY(!m_x->isViewable(xcb_window_t(kept.winId())));
    dismissed.hide();
    clearance.restore();
    QTRY_VERIFY(m_x->isViewable(xcb_window_t(kept.winId())));
    QTest::qWait(50);
    QVERIFY(!dismissed.isVisible());
    QVERIFY(!m_x->isViewable(xcb_window_t(dismissed.winId())));
}

int main(int argc, char **argv)
{
    if (const auto fixture = test::runFixtureWindowIfAsked(argc, argv))
        return *fixture;
    qputenv("QT_SCALE_FACTOR", "2");
    QGuiApplication app(argc, argv);
    tst_ScreenCapture test;
    return glimpsehold::test::exec(&test, argc, argv);
}

#include "tst_screencapture_x11.moc"
