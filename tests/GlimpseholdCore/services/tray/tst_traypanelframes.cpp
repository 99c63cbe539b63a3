/*
 * Checks how the tray panel's frames are worked out and remembered as the tray opens, closes,
 * moves and changes mode. A TrayPanelFrames object carries two pieces of state between calls, the
 * last open frame and the floating anchor, which is the top centre point that the open tray and
 * its closed island share. Asking for a floating frame can set the anchor too, so the order of
 * calls matters within a test, and each test starts with a fresh object. Screens and content are
 * passed to each call that needs them, so no real display is involved. Several tests compare with
 * fittedSize instead of fixed heights, because the content decides the height.
 */
#include "models/TrayStyle.h"
#include "services/tray/TrayPanelFrames.h"

#include "TestMain.h"

#include <QTest>

using namespace glimpsehold;

namespace {

// A 1920 × 1080 screen under a 28-point top panel.
const QRectF screenFrame(0, 0, 1920, 1080);
const QRectF visibleFrame(0, 28, 1920, 1052);

// One display that is also the main screen. The fields are filled by position; the display's last
// one is its camera notch, empty here and set through target->notch where a test needs one.
TrayScreens oneScreen()
{
    return {TrayDisplayInfo{1, u"UUID-A"_qs, u"Display"_qs, screenFrame, visibleFrame, std::nullopt}, visibleFrame,
            {visibleFrame}};
}

// Three captures, no form, no trash confirmation and no message: the height then depends on the
// grid's rows alone.
const TrayContent threeCaptures{3, std::nullopt, false, false};

} // namespace

class tst_TrayPanelFrames : public QObject {
    Q_OBJECT
private slots:
    void floatingTrayOpensWhereItWasLeft();
    void floatingTrayFirstOpensBelowTheTopOfTheMainScreen();
    void islandSitsAtTheTopCentreOfTheOpenTray();
    void modeChangeForgetsTheAnchor();
    void panelLeftSomewhereIsRemembered();
    void contentSizes_data();
    void contentSizes();
    void menuBarHeightIsTheTopPanels_data();
    void menuBarHeightIsTheTopPanels();
    void topCentreTrayHangsFromTheDrawnNotch();
    void trayIsAsTallAsTheRowsItsGridLaysOut_data();
    void trayIsAsTallAsTheRowsItsGridLaysOut();
    void edgeDragsResizeAboutTheTopCentre_data();
    void edgeDragsResizeAboutTheTopCentre();
    void windowsOfTheTrayOpenBesideThePanelOnScreen_data();
    void windowsOfTheTrayOpenBesideThePanelOnScreen();
};

// Nothing is remembered yet, so the stored frame decides. It gives the width of 600 and the top
// centre, 300 + 600 / 2 = 600 at y 200, but not its height of 500. The call also writes that point
// into the anchor.
void tst_TrayPanelFrames::floatingTrayOpensWhereItWasLeft()
{
    TrayPanelFrames frames;
    const QRectF stored(300, 200, 600, 500);
    const QRectF open = frames.expanded(TrayMode::floating, threeCaptures, oneScreen(), stored);
    QCOMPARE(open.width(), 600.0);
    QCOMPARE(open.height(), threeCaptures.fittedSize(600, 0).height()); // the content decides the height
    QCOMPARE(topCenter(open), QPointF(600, 200));
    QCOMPARE(frames.floatingAnchor, QPointF(600, 200));
}

// With neither a remembered nor a stored frame the width is 480, centred on the screen, and the
// top is 12 below the top panel: y 28 + 12 = 40. Three captures fit in one row at that width, so
// the frame is 720, 40, 480 × 288.
void tst_TrayPanelFrames::floatingTrayFirstOpensBelowTheTopOfTheMainScreen()
{
    TrayPanelFrames frames;
    const QRectF open = frames.expanded(TrayMode::floating, threeCaptures, oneScreen(), std::nullopt);
    const QSizeF size = threeCaptures.fittedSize(480, 0);
    QCOMPARE(open, QRectF(960 - size.width() / 2, 28 + 12, size.width(), size.height()));
}

void tst_TrayPanelFrames::islandSitsAtTheTopCentreOfTheOpenTray()
{
    TrayPanelFrames frames;
    const QRectF stored(300, 200, 600, 500);
    const QRectF open = frames.target(TrayMode::floating, false, threeCaptures, oneScreen(), stored);
    // Closing must not move the tray's top centre. The island is 44 wide, so about the anchor at
    // 600 it starts at 600 - 22 = 578.
    const QRectF island = frames.target(TrayMode::floating, true, threeCaptures, oneScreen(), stored);
    QCOMPARE(island.size(), QSizeF(44, 44));
    QCOMPARE(topCenter(island), topCenter(open));
    QCOMPARE(island, QRectF(578, 200, 44, 44));

    // An island dragged half off the screen comes back onto it.
    frames.floatingAnchor = QPointF(1910, 500);
    // About 1910 the island would span 1888 to 1932, so it is moved left by 12 to end at 1920. The
    // anchor must follow to 1898, or the tray would next open from a point the island no longer
    // has.
    const QRectF pulledBack = frames.floatingCompactFrame(threeCaptures, oneScreen(), stored);
    QCOMPARE(pulledBack.right(), 1920.0);
    QCOMPARE(frames.floatingAnchor, topCenter(pulledBack));
}

void tst_TrayPanelFrames::modeChangeForgetsTheAnchor()
{
    TrayPanelFrames frames;
    const QRectF stored(300, 200, 600, 500);
    // What is remembered beats the stored frame: the anchor is the top centre of this open frame,
    // 1000 + 200 = 1200. Once forget() has dropped both, the stored frame's 600, 200 counts again.
    frames.expandedFrame = QRectF(1000, 600, 400, 300);
    frames.floatingAnchor = QPointF(1200, 600);
    QCOMPARE(topCenter(frames.expanded(TrayMode::floating, threeCaptures, oneScreen(), stored)), QPointF(1200, 600));
    frames.forget();
    QCOMPARE(topCenter(frames.expanded(TrayMode::floating, threeCaptures, oneScreen(), stored)), QPointF(600, 200));
}

void tst_TrayPanelFrames::panelLeftSomewhereIsRemembered()
{
    // The island dropped somewhere: the open tray hangs from its centre, at the content's size.
    TrayPanelFrames frames;
    // The island's centre is 700 + 22 = 722. Nothing is stored, so the open tray gets the width of
    // 480 and starts at 722 - 240 = 482, keeping the island's top at 300.
    frames.remember(QRectF(700, 300, 44, 44), true, TrayMode::floating, threeCaptures, oneScreen(), std::nullopt);
    QCOMPARE(frames.floatingAnchor, QPointF(722, 300));
    QVERIFY(frames.expandedFrame);
    QCOMPARE(topCenter(*frames.expandedFrame), QPointF(722, 300));
    QCOMPARE(frames.expandedFrame->size(), threeCaptures.fittedSize(480, 0));
    // Opening after the drop returns the very frame that remember() worked out, so the tray does
    // not jump.
    QCOMPARE(frames.expanded(TrayMode::floating, threeCaptures, oneScreen(), std::nullopt), *frames.expandedFrame);

    // An open attached tray is remembered as it stands, and hangs from no anchor.
    TrayPanelFrames attached;
    // The height of 300 is kept as it stands, although the content would ask for another. The
    // anchor stays unset because it belongs to the floating mode.
    attached.remember(QRectF(720, 0, 480, 300), false, TrayMode::topCenter, threeCaptures, oneScreen(), std::nullopt);
    QCOMPARE(attached.expandedFrame, QRectF(720, 0, 480, 300));
    QCOMPARE(attached.floatingAnchor, std::nullopt);
}

void tst_TrayPanelFrames::contentSizes_data()
{
    QTest::addColumn<TrayContent>("content");
    QTest::addColumn<qreal>("notchHeight");
    QTest::addColumn<QSizeF>("size");
    // The form's own height of 230 replaces the grid, so the three captures and both flags must
    // not change the result.
    const TrayContent form{3, 230.0, true, true};
    // The form gets 40 added under a notch and 54 without one. The 40 already include the notch's
    // 32.
    QTest::newRow("form under a notch 32 tall") << form << 32.0 << QSizeF(480, 230 + 40);
    QTest::newRow("form without a notch") << form << 0.0 << QSizeF(480, 230 + 54);
    // The confirmation and the message together take 68 at the foot. The next row has the message
    // alone at 36, which leaves 32 for the confirmation.
    QTest::newRow("trash confirmation and a message")
        << TrayContent{3, std::nullopt, true, true} << 0.0 << TrayStyle::fittedSize(3, 480, 0, 68);
    QTest::newRow("a message only") << TrayContent{3, std::nullopt, false, true} << 0.0
                                    << TrayStyle::fittedSize(3, 480, 0, 36);
}

void tst_TrayPanelFrames::contentSizes()
{
    QFETCH(TrayContent, content);
    QFETCH(qreal, notchHeight);
    QFETCH(QSizeF, size);
    QCOMPARE(content.fittedSize(480, notchHeight), size);
}

void tst_TrayPanelFrames::menuBarHeightIsTheTopPanels_data()
{
    QTest::addColumn<qreal>("panel");
    QTest::addColumn<qreal>("height");
    // The height follows the top panel but stays between 22 and 32: 0 is raised to 22, 27 passes
    // unchanged and 48 is lowered to 32.
    QTest::newRow("no top panel") << 0.0 << 22.0;
    QTest::newRow("a 27-point panel") << 27.0 << 27.0;
    QTest::newRow("a tall panel") << 48.0 << 32.0;
}

void tst_TrayPanelFrames::menuBarHeightIsTheTopPanels()
{
    QFETCH(qreal, panel);
    QFETCH(qreal, height);
    // The panel is simulated by lowering just the top of the free area; the difference to the
    // screen's top is the height to be found.
    const TrayDisplayInfo display{1, {}, {}, screenFrame, screenFrame.adjusted(0, panel, 0, 0), std::nullopt};
    QCOMPARE(TrayPanelFrames::menuBarHeight(display), height);
}

void tst_TrayPanelFrames::topCentreTrayHangsFromTheDrawnNotch()
{
    // Below the desktop's 28-point top panel, never over its middle.
    TrayPanelFrames frames;
    const auto layout = frames.notchLayout(TrayMode::topCenter, threeCaptures, oneScreen());
    QVERIFY(layout);
    // The panel's 28 move the notch down instead of making it taller. Below the panel no bar is
    // left to match, so the height is the least one, 22.
    QCOMPARE(layout->notch, QRectF(890, 28, 140, 22));
    QCOMPARE(frames.target(TrayMode::topCenter, true, threeCaptures, oneScreen(), std::nullopt), layout->notch);
    const QRectF open = frames.target(TrayMode::topCenter, false, threeCaptures, oneScreen(), std::nullopt);
    QCOMPARE(open.top(), 28.0);
    QCOMPARE(open.center().x(), 960.0);
    const QSizeF size = threeCaptures.fittedSize(480, 0);
    // The limit applies to the body alone; the notch's 22 are added afterwards. Adding them first
    // would make a tray at the limit too short.
    QCOMPARE(open.height(), std::min(size.height() + TrayStyle::notchGap, TrayStyle::maximumBodyHeight) + 22);

    // Without a top panel it stands at the very top.
    const TrayScreens bare{TrayDisplayInfo{1, {}, {}, screenFrame, screenFrame, std::nullopt}, screenFrame,
                           {screenFrame}};
    QCOMPARE(frames.notchLayout(TrayMode::topCenter, threeCaptures, bare)->notch, QRectF(890, 0, 140, 22));
    // A floating tray hangs from no notch, and in the next line there is no display to hang one
    // on, so neither has a layout.
    QCOMPARE(frames.notchLayout(TrayMode::floating, threeCaptures, oneScreen()), std::nullopt);
    QCOMPARE(frames.notchLayout(TrayMode::topCenter, threeCaptures, TrayScreens{}), std::nullopt);
}

void tst_TrayPanelFrames::trayIsAsTallAsTheRowsItsGridLaysOut_data()
{
    QTest::addColumn<TrayMode>("mode");
    QTest::addColumn<qreal>("notchInset"); // what the outline's ears take from the grid
    QTest::newRow("floating") << TrayMode::floating << 0.0;
    QTest::newRow("below the drawn notch") << TrayMode::topCenter << 24.0;
    QTest::newRow("below a camera notch") << TrayMode::notch << 24.0;
}

void tst_TrayPanelFrames::trayIsAsTallAsTheRowsItsGridLaysOut()
{
    QFETCH(TrayMode, mode);
    QFETCH(qreal, notchInset);
    // A camera notch narrow enough that the tray keeps the width asked for.
    TrayScreens screens = oneScreen();
    screens.target->notch = QRectF(900, 0, 120, 32);
    // Every width from the narrowest to the widest, 1…9 captures: the tray
    // is one row tall exactly when the grid lays them out in one row.
    for (int width = int(TrayStyle::minimumWidth); width <= int(TrayStyle::maximumWidth); ++width) {
        // Each call uses a fresh object, so no frame remembered from an earlier count can leak
        // into the next. The width under test is planted as the last open frame, which is where
        // the tray takes it from.
        const auto height = [&](int count) {
            TrayPanelFrames frames;
            frames.expandedFrame = QRectF(0, 0, width, 300);
            return frames.target(mode, false, TrayContent{count, std::nullopt, false, false}, screens, std::nullopt)
                .height();
        };
        // These two heights are the measure for all counts at this width. A hundred captures stand
        // for two rows, because the tray does not grow beyond that.
        const qreal oneRow = height(1);
        const qreal twoRows = height(100);
        // If both were equal, the comparison below would pass for any number of columns and prove
        // nothing.
        QVERIFY(twoRows > oneRow);
        // Tiles of 132 or more, 8 apart, 12 in from each side of the grid.
        const qreal grid = width - notchInset;
        // Counts the columns independently of the tested code: one tile more than now needs one
        // gap per present column. At width 450 a floating tray has three, as 12 + 3 × 132 + 2 × 8
        // + 12 = 436 fits; below a notch the grid is 426, so it has two.
        int columns = 1;
        while (12 + (columns + 1) * 132 + columns * 8 + 12 <= grid)
            ++columns;
        // Nine captures exceed the five columns of the widest tray, so each width is tested on
        // both sides of the change from one row to two.
        for (int count = 1; count <= 9; ++count) {
            const qreal expected = count <= columns ? oneRow : twoRows;
            // QFAIL names the width and count that went wrong, which a plain comparison inside
            // these loops would not show.
            if (height(count) != expected)
                QFAIL(qPrintable(u"%1 wide, %2 captures in %3 columns: %4 tall, not %5"_qs.arg(width).arg(count)
                                     .arg(columns).arg(height(count)).arg(expected)));
        }
    }
}

void tst_TrayPanelFrames::edgeDragsResizeAboutTheTopCentre_data()
{
    QTest::addColumn<qreal>("dx");
    QTest::addColumn<bool>("rightEdge");
    QTest::addColumn<qreal>("width");
    // The centre stays put, so the opposite edge moves as well and the width changes by twice the
    // drag: 480 + 2 × 20 = 520. At the left edge the sign turns round, and a negative dx widens.
    QTest::newRow("right edge out") << 20.0 << true << 520.0;
    QTest::newRow("left edge out") << -20.0 << false << 520.0;
    QTest::newRow("left edge in") << 20.0 << false << 440.0;
    // Doubled, the drag would leave 480 - 400 = 80, so the width stops at 380. The next row would
    // reach 480 + 800 = 1280 and stops at 720.
    QTest::newRow("no narrower than 380") << -200.0 << true << 380.0;
    QTest::newRow("no wider than 720") << 400.0 << true << 720.0;
}

void tst_TrayPanelFrames::edgeDragsResizeAboutTheTopCentre()
{
    QFETCH(qreal, dx);
    QFETCH(bool, rightEdge);
    QFETCH(qreal, width);
    const QRectF start(720, 0, 480, 300);
    const QRectF resized = TrayPanelFrames::liveResized(start, dx, rightEdge);
    QCOMPARE(resized.width(), width);
    QCOMPARE(topCenter(resized), topCenter(start));
    QCOMPARE(resized.height(), 300.0);
}

void tst_TrayPanelFrames::windowsOfTheTrayOpenBesideThePanelOnScreen_data()
{
    QTest::addColumn<QRectF>("panel");
    QTest::addColumn<QPointF>("origin");
    // A 1600 × 900 screen below a 28-point top panel; the window is 600 × 400.
    QTest::newRow("centred below") << QRectF(570, 28, 460, 320) << QPointF(500, 360);
    // The window goes 12 below the panel: 240 + 12 = 252. Centred on 1450 it would start at 1150
    // and end at 1750, so it is moved left to end at 1600.
    QTest::newRow("kept off the right edge") << QRectF(1300, 40, 300, 200) << QPointF(1000, 252);
    // Centred on 150 the window would start at -150, so it is moved to the screen's left edge.
    QTest::newRow("kept off the left edge") << QRectF(0, 40, 300, 200) << QPointF(0, 252);
    // No room below a tall panel: beside it, level with its top.
    QTest::newRow("tall panel, room right") << QRectF(300, 28, 460, 600) << QPointF(772, 28);
    // To the right it would end at 1360 + 12 + 600 = 1972, past the screen, so it goes to the
    // left: 900 - 12 - 600 = 288.
    QTest::newRow("tall panel, room left") << QRectF(900, 28, 460, 600) << QPointF(288, 28);
    // Level with the panel's top at 600 the window would end at 1000. The screen ends at 900, so y
    // becomes 900 - 400 = 500.
    QTest::newRow("beside, kept above the bottom") << QRectF(300, 600, 300, 290) << QPointF(612, 500);
    // No room anywhere: on screen beats clear of the panel.
    QTest::newRow("wide and tall panel") << QRectF(420, 28, 760, 600) << QPointF(500, 500);
}

void tst_TrayPanelFrames::windowsOfTheTrayOpenBesideThePanelOnScreen()
{
    QFETCH(QRectF, panel);
    QFETCH(QPointF, origin);
    // The screen area starts below the top panel and ends at 28 + 872 = 900. Below the panel is
    // tried first, then right, then left; if none fits, the place below is pushed up into this
    // area and may cover the panel.
    QCOMPARE(TrayPanelFrames::besideOrigin(panel, QSizeF(600, 400), QRectF(0, 28, 1600, 872)), origin);
}

GLIMPSEHOLD_TEST_GUILESS_MAIN(tst_TrayPanelFrames)
#include "tst_traypanelframes.moc"
