#include "../../GlimpseholdCore/services/tray/FakeTrayDesktop.h"
#include "../../GlimpseholdCore/services/tray/TrayFixture.h"

#include "platform/x11/X11RootEvents.h"
#include "services/tray/TrayDisplaysController.h"
#include "tray/RootTrayPlace.h"
#include "tray/TrayDisplayPanelController.h"
#include "tray/TrayIslandHandle.h"
#include "tray/TrayContentView.h"
#include "tray/TrayPanelWindow.h"
#include "tray/TrayTile.h"
#include "platform/x11/X11TrayDesktop.h"

#include "TestMain.h"

#include <QApplication>
#include <QMimeData>
#include <QCursor>
#include <QMouseEvent>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QWidget>

using namespace glimpsehold;
using test::FakeTrayDesktop;
using test::TrayFixture;

class tst_TrayPanel : public QObject {
    Q_OBJECT
private slots:
    void trayStandsAtTheTopCentreAndOpensUnderThePointer();
    void pressOutsideClosesTheTray();
    void islandIsDraggedAndRemembered();
    void closedIslandOpensWhenThePointerRestsOnIt();
    void dragOverTheClosedTrayIsFollowed();
    void openTrayShowsItsCapturesAndClicksBesideThemClearTheSelection();
    void fullScreenWindowHidesTheClosedTrayButItsTopEdgeOpensIt();
    void fullScreenWindowIsSeenAsItOpensAndThePointerAtTheEdgeStillOpensIt();
    void sideEdgesSetTheWidthAndTheContentTheHeight();
};

namespace {

// The pointer moved as a hand moves it, through the server's input devices,
// which report raw motion too (a warp alone reports none): put beside `to`,
// then moved there.
void movePointer(const QPoint &to)
{
    QCOMPARE(QProcess::execute(u"xdotool"_qs,
                               {u"mousemove"_qs, QString::number(to.x()), QString::number(to.y() + 1),
                                u"mousemove_relative"_qs, u"--"_qs, u"0"_qs, u"-1"_qs}),
             0);
    QTRY_COMPARE(QCursor::pos(), to);
}

// The pointer's samples come on the tray's clock: one interval at a time,
// until `done`.
template <typename Done>
bool sampledUntil(VirtualClock &clock, Done done)
{
    return QTest::qWaitFor([&] {
        clock.advance(TrayPanelPolicy::sampleInterval);
        return done();
    });
}

void sendMouse(QWidget *window, QEvent::Type type, const QPointF &global, Qt::MouseButtons buttons)
{
    const QPointF local = global - QPointF(window->mapToGlobal(QPoint(0, 0)));
    QMouseEvent event(type, local, local, global, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(window, &event);
}

} // namespace

void tst_TrayPanel::trayStandsAtTheTopCentreAndOpensUnderThePointer()
{
    TrayFixture fixture;
    TrayServices services = fixture.services();
    services.connectedDisplays = &TrayDisplayInfo::connected;
    services.pointerLocation = [] { return QPointF(QCursor::pos()); };
    services.makeRootPanel = [](TrayController &tray) { return RootTrayPlace::makeRootPanel(tray, false); };
    QCursor::setPos(100, 700);
    fixture.tray = std::make_unique<TrayController>(services, TrayController::Options());
    fixture.tray->activateAtLaunch();
    VirtualClock &clock = fixture.library.clock;
    QVERIFY(fixture.tray->isVisible());
    const auto &root = dynamic_cast<TrayPanelController &>(fixture.tray->panel());
    QCOMPARE(root.displayTrays().size(), 1u);
    TrayController &tray = *root.displayTrays().begin()->second;
    auto &panel = dynamic_cast<TrayDisplayPanelController &>(tray.panel());
    QWidget *window = panel.window();
    QVERIFY(window);
    QTRY_VERIFY(window->isVisible());
    QCOMPARE(window->windowTitle(), u"Glimpsehold Tray"_qs);
    // Away from the tray, the pointer is not looked at: the server says when it comes.
    QVERIFY(!panel.policy().isSamplingPointer());

    // Closed: the drawn notch, 140 wide at the top centre of the screen.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QCOMPARE(window->geometry(), QRect(screen.center().x() + 1 - 70, screen.top(), 140, 22));

    // The pointer at the notch opens it; the open tray hangs from the same centre.
    QCursor::setPos(screen.center().x(), screen.top() + 5);
    QTRY_VERIFY(!tray.isCollapsed());
    QTRY_VERIFY(window->height() > 200);
    QCOMPARE(window->geometry().center().x(), screen.center().x());
    // Its bottom corners are round: a click there goes through.
    QVERIFY(!window->mask().contains(QPoint(0, window->height() - 1)));
    QVERIFY(window->mask().contains(QPoint(window->width() / 2, window->height() / 2)));

    QVERIFY(panel.policy().isSamplingPointer());

    // Leaving closes it at the next sample, and the pointer is left alone again once the tray stands still.
    QCursor::setPos(100, 700);
    clock.advance(TrayPanelPolicy::sampleInterval);
    QVERIFY(tray.isCollapsed());
    QTRY_COMPARE(window->height(), 22);
    QVERIFY(sampledUntil(clock, [&] { return !panel.policy().isSamplingPointer(); }));
    QCursor::setPos(400, 600);
    QTest::qWait(100);
    QVERIFY(!panel.policy().isSamplingPointer());

    // Coming back opens it again.
    QCursor::setPos(screen.center().x() + 30, screen.top() + 10);
    QTRY_VERIFY(!tray.isCollapsed());
}

void tst_TrayPanel::pressOutsideClosesTheTray()
{
    TrayFixture fixture;
    QPointF pointer(960, 5);
    TrayServices services = fixture.services();
    services.connectedDisplays = &TrayDisplayInfo::connected;
    services.pointerLocation = [&] { return pointer; };
    fixture.tray = std::make_unique<TrayController>(services, TrayController::Options());
    FakeTrayDesktop *desktop = nullptr;
    auto tray = fixture.tray->makeDisplayTray(TrayMode::topCenter, false, [&](TrayController &displayTray) {
        auto made = std::make_unique<FakeTrayDesktop>();
        desktop = made.get();
        return std::make_unique<TrayDisplayPanelController>(displayTray, TrayDisplayInfo::connected().first().id,
                                                            std::move(made));
    });
    tray->show();
    auto &panel = dynamic_cast<TrayDisplayPanelController &>(tray->panel());
    panel.policy().samplePointer();
    QVERIFY(!tray->isCollapsed());
    tray->togglePinned(); // held open by the pin: a press outside changes nothing
    pointer = {100, 900};
    emit desktop->pressed();
    QVERIFY(!tray->isCollapsed());
    panel.policy().samplePointer();
    tray->togglePinned(); // unpinned with the pointer away: closed
    QVERIFY(tray->isCollapsed());

    // A pending trash holds it open with the pointer away. A press inside
    // its window is no press outside; one in another program closes it.
    pointer = {960, 5};
    panel.policy().samplePointer();
    tray->moveToTrash(QList{TrayFixture::id(1)});
    pointer = {960, 100};
    emit desktop->pressed();
    QVERIFY(!tray->isCollapsed());
    pointer = {100, 900};
    panel.policy().samplePointer();
    QVERIFY(!tray->isCollapsed());
    emit desktop->pressed();
    QVERIFY(tray->isCollapsed());
    QVERIFY(tray->pendingTrashIDs().isEmpty());

    // Hidden, the tray has nothing to do with presses elsewhere.
    tray->hide();
    emit desktop->pressed();
    QVERIFY(!tray->isVisible());
}

void tst_TrayPanel::islandIsDraggedAndRemembered()
{
    TrayFixture fixture;
    QPointF pointer(100, 900);
    TrayServices services = fixture.services();
    services.connectedDisplays = &TrayDisplayInfo::connected;
    services.pointerLocation = [&] { return pointer; };
    fixture.tray = std::make_unique<TrayController>(services, TrayController::Options());
    auto tray = fixture.tray->makeDisplayTray(TrayMode::floating, false, [&](TrayController &displayTray) {
        return std::make_unique<TrayDisplayPanelController>(displayTray, std::nullopt,
                                                            std::make_unique<FakeTrayDesktop>());
    });
    tray->show();
    QWidget *window = dynamic_cast<TrayDisplayPanelController &>(tray->panel()).window();
    const QRect island = window->geometry();
    QCOMPARE(island.size(), QSize(44, 44));
    QWidget *handle = static_cast<TrayPanelWindow *>(window)->islandHandle();
    QCOMPARE(handle->geometry(), window->rect()); // the whole island is its handle

    // Dragged 300 right and 200 down: it follows, and the open tray will hang from there.
    const QPointF start = QRectF(island).center();
    sendMouse(handle, QEvent::MouseButtonPress, start, Qt::LeftButton);
    sendMouse(handle, QEvent::MouseMove, start + QPointF(3, 0), Qt::LeftButton);
    QCOMPARE(window->geometry(), island); // 3 points or less: no move yet
    sendMouse(handle, QEvent::MouseMove, start + QPointF(300, 200), Qt::LeftButton);
    QCOMPARE(tray->interactionCount(), 1);
    sendMouse(handle, QEvent::MouseButtonRelease, start + QPointF(300, 200), Qt::NoButton);
    QCOMPARE(tray->interactionCount(), 0);
    QCOMPARE(window->geometry(), island.translated(300, 200));
    const std::optional<QRectF> stored = fixture.store().trayPreferences().frame;
    QVERIFY(stored);
    QCOMPARE(topCenter(*stored), topCenter(QRectF(island.translated(300, 200))));
    QVERIFY(tray->isCollapsed());

    // A click on the island opens it, hanging from where it was left.
    const QPointF onIsland = QRectF(window->geometry()).center();
    sendMouse(handle, QEvent::MouseButtonPress, onIsland, Qt::LeftButton);
    sendMouse(handle, QEvent::MouseButtonRelease, onIsland, Qt::NoButton);
    QVERIFY(!tray->isCollapsed());
    QTRY_VERIFY(window->width() > 300);
    const qreal drift = topCenter(QRectF(window->geometry())).x() - topCenter(QRectF(island.translated(300, 200))).x();
    QVERIFY2(qAbs(drift) <= 1, qPrintable(QString::number(drift))); // whole pixels
    QCOMPARE(window->geometry().top(), island.top() + 200);

    // Closed, it is back where it was left. A press and release on it while
    // it opens is a click, not a move: the island stays there.
    const QRect left = island.translated(300, 200);
    tray->clickedOutside();
    QTRY_VERIFY(tray->isCollapsed());
    QTRY_COMPARE(window->geometry(), left);
    sendMouse(handle, QEvent::MouseButtonPress, onIsland, Qt::LeftButton);
    sendMouse(handle, QEvent::MouseButtonRelease, onIsland, Qt::NoButton);
    // Part of the way open: looked at every turn of the loop from the moment it
    // starts to grow, as a fixed wait may find it not yet started or done.
    QVERIFY(QTest::qWaitFor([&] { return window->width() > left.width(); }));
    QVERIFY2(window->width() < 400, qPrintable(QString::number(window->width())));
    sendMouse(handle, QEvent::MouseButtonPress, onIsland, Qt::LeftButton);
    sendMouse(handle, QEvent::MouseButtonRelease, onIsland, Qt::NoButton);
    QCOMPARE(tray->interactionCount(), 0);
    QTRY_VERIFY(window->width() > 300);
    tray->clickedOutside();
    QTRY_VERIFY(tray->isCollapsed());
    QTRY_COMPARE(window->geometry(), left);
}

// The pointer's crossing into the island's window is what starts its samples.
void tst_TrayPanel::closedIslandOpensWhenThePointerRestsOnIt()
{
    TrayFixture fixture;
    TrayServices services = fixture.services();
    services.connectedDisplays = &TrayDisplayInfo::connected;
    services.pointerLocation = [] { return QPointF(QCursor::pos()); };
    fixture.tray = std::make_unique<TrayController>(services, TrayController::Options());
    QCursor::setPos(100, 900);
    auto tray = fixture.tray->makeDisplayTray(TrayMode::floating, false, [](TrayController &displayTray) {
        return std::make_unique<TrayDisplayPanelController>(displayTray, std::nullopt,
                                                            std::make_unique<FakeTrayDesktop>());
    });
    tray->show();
    auto &panel = dynamic_cast<TrayDisplayPanelController &>(tray->panel());
    QWidget *window = panel.window();
    QTRY_VERIFY(window->isVisible());
    QVERIFY(!panel.policy().isSamplingPointer());
    VirtualClock &clock = fixture.library.clock;

    // Passing over does not open it; resting there for the reveal's pause does.
    const QPoint onIsland = QRect(window->geometry()).center();
    QCursor::setPos(onIsland);
    QTRY_VERIFY(panel.policy().isSamplingPointer()); // sampled as it came: the reveal waits
    QCursor::setPos(100, 900);
    // Qt heard it leave: a leave still waiting when the pointer comes back is
    // dropped with the enter that follows it, as if it had never left.
    QTRY_VERIFY(!window->underMouse());
    clock.advance(TrayPanelPolicy::sampleInterval);
    QVERIFY(!panel.policy().isSamplingPointer()); // sampled as it left
    clock.advance(TrayController::floatingRevealDelay);
    QVERIFY(tray->isCollapsed());
    QCursor::setPos(onIsland);
    QTRY_VERIFY(panel.policy().isSamplingPointer());
    clock.advance(TrayController::floatingRevealDelay);
    QVERIFY(!tray->isCollapsed());
    QCursor::setPos(100, 900);
    clock.advance(TrayPanelPolicy::sampleInterval);
    QVERIFY(tray->isCollapsed());
}

namespace {

/// A top-centre tray on the first screen, with the pointer and the
/// full-screen test in the test's hands.
struct TopCentreTray {
    TrayFixture fixture;
    QPointF pointer{100, 900};
    FakeTrayDesktop *desktop = nullptr;
    std::unique_ptr<TrayController> tray;

    TopCentreTray()
    {
        TrayServices services = fixture.services();
        services.connectedDisplays = &TrayDisplayInfo::connected;
        services.pointerLocation = [this] { return pointer; };
        fixture.tray = std::make_unique<TrayController>(services, TrayController::Options());
        tray = fixture.tray->makeDisplayTray(TrayMode::topCenter, false, [this](TrayController &displayTray) {
            auto made = std::make_unique<FakeTrayDesktop>();
            desktop = made.get();
            return std::make_unique<TrayDisplayPanelController>(displayTray, TrayDisplayInfo::connected().first().id,
                                                                std::move(made));
        });
        tray->show();
    }
    TrayDisplayPanelController &panel() { return dynamic_cast<TrayDisplayPanelController &>(tray->panel()); }
    TrayPanelPolicy &policy() { return panel().policy(); }
    TrayPanelWindow &window() { return *static_cast<TrayPanelWindow *>(panel().window()); }
    void open()
    {
        pointer = QPointF(QGuiApplication::primaryScreen()->geometry().center().x(), 5);
        policy().samplePointer();
    }
};

void clickAt(QWidget &window, const QPoint &local)
{
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, local);
}

} // namespace

void tst_TrayPanel::openTrayShowsItsCapturesAndClicksBesideThemClearTheSelection()
{
    TopCentreTray top;
    TrayPanelWindow &window = top.window();
    QVERIFY(!window.content()->isVisible()); // closed: only the notch
    top.open();
    QVERIFY(!top.tray->isCollapsed());
    QTRY_VERIFY(window.content()->isVisible());
    QTRY_VERIFY(window.height() >= 300); // opened all the way
    const QList<TrayTile *> tiles = window.content()->tiles();
    QCOMPARE(tiles.size(), 3);
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const QPoint onTile = tiles.first()->mapTo(&window, QPoint(30, 30));
    clickAt(window, onTile);
    QCOMPARE(top.tray->selection().selected, QSet{TrayFixture::id(3)});
    // A click on the tray's background beside the tiles clears it.
    const QPoint beside = window.content()->mapTo(&window, QPoint(window.content()->width() / 2, window.content()->height() - 4));
    QVERIFY(!qobject_cast<TrayTile *>(window.childAt(beside)));
    clickAt(window, beside);
    QVERIFY(top.tray->selection().selected.isEmpty());
}

// Something dragged from another program comes with no crossing (the
// program holds the pointer), but its drag events reach the panel's window.
void tst_TrayPanel::dragOverTheClosedTrayIsFollowed()
{
    TopCentreTray top;
    QVERIFY(!top.policy().isSamplingPointer());
    top.pointer = QPointF(QGuiApplication::primaryScreen()->geometry().center().x(), 5);
    QTest::qWait(50);
    QVERIFY(top.tray->isCollapsed());
    QMimeData text; // no files: the drop target leaves it alone, and only the pointer opens the tray
    text.setText(u"dragged"_qs);
    QDragEnterEvent enter(QPoint(70, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(top.window().windowHandle(), &enter);
    QTRY_VERIFY(!top.tray->isCollapsed());
    QVERIFY(top.policy().isSamplingPointer());
}

void tst_TrayPanel::fullScreenWindowHidesTheClosedTrayButItsTopEdgeOpensIt()
{
    TopCentreTray top;
    top.policy().samplePointer();
    QVERIFY(!top.policy().isHiddenByFullScreen());
    QVERIFY(top.window().isVisible());

    // The windows are looked at when they change, at most once a pause.
    top.desktop->fullScreen = true;
    emit top.desktop->windowsChanged();
    QVERIFY(!top.policy().isHiddenByFullScreen()); // looked at as it was shown a moment ago
    top.fixture.library.clock.advance(TrayPanelPolicy::fullScreenCheckPause);
    QVERIFY(top.policy().isHiddenByFullScreen());
    QVERIFY(top.window().windowHandle()->flags().testFlag(Qt::WindowTransparentForInput));
    QVERIFY(!top.window().isVisible() || top.window().windowOpacity() == 0.0);

    // Inside the notch but below the top edge: nothing; at the top edge: it opens.
    const qreal middle = QGuiApplication::primaryScreen()->geometry().center().x();
    top.pointer = QPointF(middle, 10);
    top.policy().samplePointer();
    QVERIFY(top.tray->isCollapsed());
    top.pointer = QPointF(middle, 1);
    top.policy().samplePointer();
    QVERIFY(!top.tray->isCollapsed());
    top.policy().samplePointer();
    QVERIFY(!top.policy().isHiddenByFullScreen()); // open, it is seen over the full-screen window
    QVERIFY(top.window().isVisible());
}

// The X server reports what the tray follows: a full-screen window opening
// hides the closed tray; then its window takes no pointer, and the pointer's
// own moves bring it back at the screen's top edge.
void tst_TrayPanel::fullScreenWindowIsSeenAsItOpensAndThePointerAtTheEdgeStillOpensIt()
{
    TrayFixture fixture;
    TrayServices services = fixture.services();
    services.connectedDisplays = &TrayDisplayInfo::connected;
    services.pointerLocation = [] { return QPointF(QCursor::pos()); };
    fixture.tray = std::make_unique<TrayController>(services, TrayController::Options());
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    movePointer({100, 700});
    auto tray = fixture.tray->makeDisplayTray(TrayMode::topCenter, false, [](TrayController &displayTray) {
        return std::make_unique<TrayDisplayPanelController>(displayTray, TrayDisplayInfo::connected().first().id,
                                                            std::make_unique<X11TrayDesktop>());
    });
    tray->show();
    TrayPanelPolicy &policy = dynamic_cast<TrayDisplayPanelController &>(tray->panel()).policy();
    const X11RootEvents &motion = X11RootEvents::shared(X11RootEvents::Kind::pointerMotion);
    QVERIFY(X11RootEvents::shared(X11RootEvents::Kind::windowChanges).isSelected());
    QVERIFY(!motion.isSelected());
    QVERIFY(!policy.isHiddenByFullScreen());

    QWidget cover;
    cover.setWindowTitle(u"Full screen"_qs);
    cover.setGeometry(screen);
    cover.setWindowState(Qt::WindowFullScreen);
    cover.show();
    auto &clock = fixture.library.clock;
    QTRY_VERIFY((clock.advance(TrayPanelPolicy::fullScreenCheckPause), policy.isHiddenByFullScreen()));
    QVERIFY(motion.isSelected());
    QVERIFY(!policy.isSamplingPointer());

    // Under the hidden notch but below the edge: nothing; at the top edge: it opens.
    movePointer({screen.center().x(), 10});
    QTRY_VERIFY(policy.isSamplingPointer());
    QVERIFY(tray->isCollapsed());
    movePointer({screen.center().x(), 0});
    QVERIFY(sampledUntil(clock, [&] { return !tray->isCollapsed(); }));
    QVERIFY(sampledUntil(clock, [&] { return !policy.isHiddenByFullScreen(); })); // open, it is seen over the full-screen window
    QVERIFY(!motion.isSelected());

    // Closed again with the window gone: back in sight, and nothing more is watched than crossings.
    cover.close();
    movePointer({100, 700});
    QVERIFY(sampledUntil(clock, [&] { return tray->isCollapsed(); }));
    QTRY_VERIFY((clock.advance(TrayPanelPolicy::fullScreenCheckPause), !policy.isSamplingPointer()));
    QVERIFY(!policy.isHiddenByFullScreen());
    QVERIFY(!motion.isSelected());
    tray->hide();
    QVERIFY(!X11RootEvents::shared(X11RootEvents::Kind::windowChanges).isSelected());
}

void tst_TrayPanel::sideEdgesSetTheWidthAndTheContentTheHeight()
{
    TopCentreTray top;
    top.open();
    QTRY_COMPARE(top.window().width(), 480);
    const QRect before = top.window().geometry();
    top.panel().liveResizeStarted();
    QCOMPARE(top.tray->interactionCount(), 1);
    top.panel().liveResized(60, true);
    QCOMPARE(top.window().width(), 600);
    QCOMPARE(top.window().geometry().center().x(), before.center().x());
    top.pointer = {100, 900}; // out past the edge: still held open
    top.policy().samplePointer();
    QVERIFY(!top.tray->isCollapsed());
    top.panel().liveResizeEnded();
    QCOMPARE(top.tray->interactionCount(), 0);
    // Closed and opened again, it keeps the width the user chose.
    QTRY_VERIFY(top.tray->isCollapsed());
    top.open();
    QTRY_COMPARE(top.window().width(), 600);
    QCOMPARE(top.window().height(), before.height());
}

GLIMPSEHOLD_TEST_MAIN(tst_TrayPanel)
#include "tst_traypanel_x11.moc"
