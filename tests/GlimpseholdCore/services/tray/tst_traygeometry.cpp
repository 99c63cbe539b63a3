/*
 * Checks the tray's geometry with plain rectangles: where a camera or drawn notch lies, where the
 * open tray hangs from it, how a frame is kept on a display, how large the tray grows with its
 * content, and how its accent colour is lifted. Except for the accent test, each check is a pair:
 * Qt Test calls the _data function first, then runs its partner once per row, which fetches the
 * columns by name. The functions under test are called without an object and get all their input
 * as arguments, so rows share nothing but constants and their order does not matter. Expected
 * values are mostly literal, so changing a layout constant makes rows fail here.
 */
#include "models/TrayColors.h"
#include "models/TrayStyle.h"
#include "services/tray/NotchTrayLayout.h"
#include "services/tray/TrayPlacement.h"

#include "TestMain.h"

#include <QTest>

using namespace glimpsehold;

using OptRect = std::optional<QRectF>;

namespace {
// A 1512 × 982 laptop screen whose camera notch spans x 654…858, 32 tall.
// Qt's y grows downward, so the top strips start at y 0.
const QRectF laptop(0, 0, 1512, 982);
// The strips are the free areas either side of the camera. The gap between them, 858 - 654 = 204
// wide, is what the layout has to find as the notch.
const QRectF leftStrip(0, 0, 654, 32);
const QRectF rightStrip(858, 0, 654, 32);
} // namespace

class tst_TrayGeometry : public QObject {
    Q_OBJECT
private slots:
    void hardwareNotchNeedsAGapInsideTheScreen_data();
    void hardwareNotchNeedsAGapInsideTheScreen();
    void openTrayIsCentredUnderTheNotchAndKeptOnScreen_data();
    void openTrayIsCentredUnderTheNotchAndKeptOnScreen();
    void drawnNotchFollowsTheTopPanel_data();
    void drawnNotchFollowsTheTopPanel();
    void drawnNotchHangsBelowTheDesktopsTopPanels_data();
    void drawnNotchHangsBelowTheDesktopsTopPanels();
    void clampMovesAndShrinksIntoBounds_data();
    void clampMovesAndShrinksIntoBounds();
    void floatingFrameStaysOnTheDisplayThatHoldsMostOfIt_data();
    void floatingFrameStaysOnTheDisplayThatHoldsMostOfIt();
    void fittedSizeFollowsCountWidthAndNotch_data();
    void fittedSizeFollowsCountWidthAndNotch();
    void accentIsLiftedOnlyForLightThemes();
};

void tst_TrayGeometry::hardwareNotchNeedsAGapInsideTheScreen_data()
{
    QTest::addColumn<QRectF>("screen");
    QTest::addColumn<qreal>("inset");
    QTest::addColumn<OptRect>("left");
    QTest::addColumn<OptRect>("right");
    QTest::addColumn<OptRect>("notch");
    // The notch runs from the left strip's right edge to the right strip's left edge, and its
    // height is the inset: x 654, width 204, height 32.
    QTest::newRow("camera notch") << laptop << 32.0 << OptRect(leftStrip) << OptRect(rightStrip)
                                  << OptRect(QRectF(654, 0, 204, 32));
    // Everything moves by 1512, so the notch starts at 654 + 1512 = 2166. This catches code that
    // takes the screen's origin to be 0.
    QTest::newRow("second screen to the right")
        << laptop.translated(1512, 0) << 32.0 << OptRect(leftStrip.translated(1512, 0))
        << OptRect(rightStrip.translated(1512, 0)) << OptRect(QRectF(2166, 0, 204, 32));
    // The strips leave a gap, yet an inset of 0 would give a notch without height, so there is no
    // layout.
    QTest::newRow("no inset") << laptop << 0.0 << OptRect(leftStrip) << OptRect(rightStrip) << OptRect();
    QTest::newRow("left strip only") << laptop << 32.0 << OptRect(leftStrip) << OptRect() << OptRect();
    QTest::newRow("right strip only") << laptop << 32.0 << OptRect() << OptRect(rightStrip) << OptRect();
    // The right strip starts exactly where the left one ends, at 654. A gap of 0 counts as no
    // notch, just as the negative one of 600 - 654 = -54 in the next row does.
    QTest::newRow("strips touch") << laptop << 32.0 << OptRect(leftStrip) << OptRect(QRectF(654, 0, 858, 32))
                                  << OptRect();
    QTest::newRow("strips overlap") << laptop << 32.0 << OptRect(leftStrip) << OptRect(QRectF(600, 0, 900, 32))
                                    << OptRect();
    // The inset of 32 is more than the screen's whole height of 20, so the notch could not lie
    // inside it.
    QTest::newRow("notch below the screen's height") << QRectF(0, 0, 1512, 20) << 32.0 << OptRect(leftStrip)
                                                     << OptRect(rightStrip) << OptRect();
    // The gap from 1600 to 1700 has a positive width but lies past the screen's right edge at
    // 1512.
    QTest::newRow("strips beyond the screen") << laptop << 32.0 << OptRect(QRectF(0, 0, 1600, 32))
                                              << OptRect(QRectF(1700, 0, 100, 32)) << OptRect();
}

void tst_TrayGeometry::hardwareNotchNeedsAGapInsideTheScreen()
{
    QFETCH(QRectF, screen);
    QFETCH(qreal, inset);
    QFETCH(OptRect, left);
    QFETCH(OptRect, right);
    QFETCH(OptRect, notch);
    const auto layout = NotchTrayLayout::hardware(screen, inset, left, right, QSizeF(480, 280));
    // QCOMPARE leaves the function on a mismatch, so inside the branch below both optionals hold a
    // value and may be dereferenced.
    QCOMPARE(layout.has_value(), notch.has_value());
    if (layout) {
        QCOMPARE(layout->notch, *notch);
        // The closed tray covers exactly the notch, whatever size was asked for the open one.
        QCOMPARE(layout->collapsedFrame, layout->notch);
    }
}

void tst_TrayGeometry::openTrayIsCentredUnderTheNotchAndKeptOnScreen_data()
{
    QTest::addColumn<QRectF>("left");
    QTest::addColumn<QRectF>("right");
    QTest::addColumn<QSizeF>("wanted");
    QTest::addColumn<QRectF>("expanded");
    // The notch's centre is 654 + 102 = 756, so a tray 480 wide starts at 756 - 240 = 516. Its top
    // is the screen's top, not the notch's lower edge.
    QTest::newRow("centred") << leftStrip << rightStrip << QSizeF(480, 280) << QRectF(516, 0, 480, 280);
    // The open tray is never narrower than its notch, so 100 becomes 204. A wanted height of 0
    // still gives 212, which is 180 more than the notch.
    QTest::newRow("narrower than the notch, no height")
        << leftStrip << rightStrip << QSizeF(100, 0) << QRectF(654, 0, 204, 212);
    QTest::newRow("wider than the screen") << leftStrip << rightStrip << QSizeF(2000, 2000) << laptop;
    // The notch spans 10 to 200 with its centre at 105. Centring would start the tray at 105 - 240
    // = -135, so it is moved to 0 and keeps its full width.
    QTest::newRow("notch at the left edge")
        << QRectF(0, 0, 10, 32) << QRectF(200, 0, 1312, 32) << QSizeF(480, 280) << QRectF(0, 0, 480, 280);
    // The centre is 1450, and a centred tray would reach 1690. It is moved left until it ends at
    // 1512, which gives x 1032.
    QTest::newRow("notch at the right edge")
        << QRectF(0, 0, 1400, 32) << QRectF(1500, 0, 12, 32) << QSizeF(480, 280) << QRectF(1032, 0, 480, 280);
}

void tst_TrayGeometry::openTrayIsCentredUnderTheNotchAndKeptOnScreen()
{
    QFETCH(QRectF, left);
    QFETCH(QRectF, right);
    QFETCH(QSizeF, wanted);
    QFETCH(QRectF, expanded);
    const auto layout = NotchTrayLayout::hardware(laptop, 32, left, right, wanted);
    QVERIFY(layout);
    QCOMPARE(layout->expandedFrame, expanded);
}

void tst_TrayGeometry::drawnNotchFollowsTheTopPanel_data()
{
    QTest::addColumn<QRectF>("screen");
    QTest::addColumn<qreal>("menuBar");
    QTest::addColumn<OptRect>("notch");
    // The drawn notch is 140 wide and centred: 960 - 70 = 890. Its height follows the panel
    // between 22 and 32, so 0 is raised to 22, 24 stays and 40 is lowered to 32.
    QTest::newRow("no top panel") << QRectF(0, 0, 1920, 1080) << 0.0 << OptRect(QRectF(890, 0, 140, 22));
    QTest::newRow("24 tall") << QRectF(0, 0, 1920, 1080) << 24.0 << OptRect(QRectF(890, 0, 140, 24));
    QTest::newRow("40 tall") << QRectF(0, 0, 1920, 1080) << 40.0 << OptRect(QRectF(890, 0, 140, 32));
    QTest::newRow("screen above the primary")
        << QRectF(100, -900, 1600, 900) << 24.0 << OptRect(QRectF(830, -900, 140, 24));
    // A screen 100 wide cannot hold 140, so the notch shrinks to the screen's width. Too little
    // height, as in the last row, gives no notch instead of a shrunken one.
    QTest::newRow("narrower than the notch") << QRectF(0, 0, 100, 600) << 24.0 << OptRect(QRectF(0, 0, 100, 24));
    QTest::newRow("no width") << QRectF(0, 0, 0, 600) << 24.0 << OptRect();
    QTest::newRow("lower than the notch") << QRectF(0, 0, 800, 20) << 24.0 << OptRect();
}

void tst_TrayGeometry::drawnNotchFollowsTheTopPanel()
{
    QFETCH(QRectF, screen);
    QFETCH(qreal, menuBar);
    QFETCH(OptRect, notch);
    const auto layout = NotchTrayLayout::artificial(screen, menuBar, QSizeF(480, 280));
    QCOMPARE(layout.has_value(), notch.has_value());
    if (layout)
        QCOMPARE(layout->notch, *notch);
}

void tst_TrayGeometry::drawnNotchHangsBelowTheDesktopsTopPanels_data()
{
    QTest::addColumn<QRectF>("screen");
    QTest::addColumn<QRectF>("visibleFrame");
    QTest::addColumn<QRectF>("area");
    const QRectF screen(0, 0, 1920, 1080);
    QTest::newRow("no panel") << screen << screen << screen;
    QTest::newRow("a 27-pixel top panel") << screen << QRectF(0, 27, 1920, 1053) << QRectF(0, 27, 1920, 1053);
    // Only the top of the free area counts. Taking its left edge too would move the notch's centre
    // from 960 to 48 + 936 = 984, off the middle of the screen.
    QTest::newRow("a side panel keeps the width") << screen << QRectF(48, 27, 1872, 1053) << QRectF(0, 27, 1920, 1053);
    // The lower edge stays the screen's, so the 48 pixels the dock takes are not cut off.
    QTest::newRow("a bottom dock only") << screen << QRectF(0, 0, 1920, 1032) << screen;
    QTest::newRow("a screen above the primary")
        << QRectF(100, -900, 1600, 900) << QRectF(100, -868, 1600, 868) << QRectF(100, -868, 1600, 868);
    // An empty free area falls back to the whole screen; used as it is, it would leave no room for
    // a notch.
    QTest::newRow("nothing free") << screen << QRectF() << screen;
}

void tst_TrayGeometry::drawnNotchHangsBelowTheDesktopsTopPanels()
{
    QFETCH(QRectF, screen);
    QFETCH(QRectF, visibleFrame);
    QFETCH(QRectF, area);
    QCOMPARE(NotchTrayLayout::belowTopPanels(screen, visibleFrame), area);
}

void tst_TrayGeometry::clampMovesAndShrinksIntoBounds_data()
{
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<QRectF>("bounds");
    QTest::addColumn<QRectF>("clamped");
    const QRectF bounds(0, 30, 1920, 1050);
    QTest::newRow("inside stays") << QRectF(100, 100, 380, 148) << bounds << QRectF(100, 100, 380, 148);
    QTest::newRow("above the top panel moves down") << QRectF(100, 0, 380, 148) << bounds
                                                    << QRectF(100, 30, 380, 148);
    // The size is kept while it fits, and only the position changes: 1920 - 380 = 1540. In the
    // next row the bounds end at 30 + 1050 = 1080, so y becomes 1080 - 148 = 932.
    QTest::newRow("past the right edge") << QRectF(1800, 100, 380, 148) << bounds << QRectF(1540, 100, 380, 148);
    QTest::newRow("past the bottom") << QRectF(0, 1000, 380, 148) << bounds << QRectF(0, 932, 380, 148);
    // Both sides exceed the bounds, so both are cut to them, and the result is the bounds
    // themselves.
    QTest::newRow("larger shrinks") << QRectF(-50, -50, 3000, 2000) << bounds << bounds;
}

void tst_TrayGeometry::clampMovesAndShrinksIntoBounds()
{
    QFETCH(QRectF, rect);
    QFETCH(QRectF, bounds);
    QFETCH(QRectF, clamped);
    QCOMPARE(TrayPlacement::clamp(rect, bounds), clamped);
}

void tst_TrayGeometry::floatingFrameStaysOnTheDisplayThatHoldsMostOfIt_data()
{
    QTest::addColumn<OptRect>("saved");
    QTest::addColumn<QList<QRectF>>("visible");
    QTest::addColumn<QRectF>("frame");
    const QList<QRectF> two{QRectF(0, 30, 1000, 770), QRectF(1000, 0, 1000, 800)};
    // 30 % on the first display, 70 % on the second: stays, moved inside the second.
    QTest::newRow("mostly on the second") << OptRect(QRectF(910, 0, 300, 100)) << two
                                          << QRectF(1000, 0, 300, 100);
    // Just 10 × 10 of the 100 × 100 frame is on a display, 1 %, so the saved place is dropped. The
    // default stands in the first display's lower right corner, 20 from its edges: x 1000 - 20 -
    // 400 = 580, y 800 - 20 - 120 = 660.
    QTest::newRow("less than a quarter anywhere")
        << OptRect(QRectF(1990, 790, 100, 100)) << two << QRectF(580, 660, 400, 120);
    QTest::newRow("wholly off screen") << OptRect(QRectF(5000, 5000, 100, 100)) << two << QRectF(580, 660, 400, 120);
    QTest::newRow("no saved frame") << OptRect() << two << QRectF(580, 660, 400, 120);
    // A frame of width 0 has no area to take a share of, so it counts as not saved.
    QTest::newRow("saved without area") << OptRect(QRectF(10, 40, 0, 100)) << two << QRectF(580, 660, 400, 120);
    // On the first display lie 300 × 770 of 300 × 2000, about 38 %, which is enough to keep the
    // frame there. It is then cut to 770 and moved below y 30.
    QTest::newRow("taller than the display is cut")
        << OptRect(QRectF(100, 0, 300, 2000)) << two << QRectF(100, 30, 300, 770);
    // With no display to fit into, the saved frame is ignored and the default size is placed at
    // the origin.
    QTest::newRow("no displays") << OptRect(QRectF(10, 10, 300, 100)) << QList<QRectF>() << QRectF(0, 0, 400, 120);
}

void tst_TrayGeometry::floatingFrameStaysOnTheDisplayThatHoldsMostOfIt()
{
    QFETCH(OptRect, saved);
    QFETCH(QList<QRectF>, visible);
    QFETCH(QRectF, frame);
    QCOMPARE(TrayPlacement::frame(saved, QSizeF(400, 120), visible, 20), frame);
}

void tst_TrayGeometry::fittedSizeFollowsCountWidthAndNotch_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<qreal>("width");
    QTest::addColumn<qreal>("notch");
    QTest::addColumn<qreal>("footer");
    QTest::addColumn<QSizeF>("size");
    QTest::newRow("empty") << 0 << 380.0 << 0.0 << 0.0 << QSizeF(380, 260);
    QTest::newRow("narrow width raised") << 1 << 200.0 << 0.0 << 0.0 << QSizeF(380, 288);
    // At 380 wide a row holds two captures, so three need a second row, which adds 140 to the 288
    // of one row. Further captures add no height.
    QTest::newRow("two rows") << 3 << 380.0 << 0.0 << 0.0 << QSizeF(380, 428);
    QTest::newRow("many stay two rows") << 40 << 380.0 << 0.0 << 0.0 << QSizeF(380, 428);
    // Heights include the notch; the cap applies before it is added.
    QTest::newRow("empty below a notch") << 0 << 380.0 << 32.0 << 0.0 << QSizeF(380, 246);
    QTest::newRow("one row below a notch") << 1 << 380.0 << 32.0 << 0.0 << QSizeF(380, 274);
    QTest::newRow("two rows below a notch") << 3 << 380.0 << 32.0 << 0.0 << QSizeF(380, 414);
    // The width is limited to 720 before the columns are counted. Five tiles of 132 with gaps of 8
    // and margins of 12 need 716, so they just fit in one row.
    QTest::newRow("wide width lowered, 5 fill a row") << 5 << 1000.0 << 0.0 << 0.0 << QSizeF(720, 288);
    // Below a notch the grid is 24 narrower, 696 instead of 720, so the 716 for five tiles no
    // longer fit.
    QTest::newRow("5 need two rows below a notch") << 5 << 720.0 << 32.0 << 0.0 << QSizeF(720, 414);
    // The extras are added to the content, 288 + 68 = 356, but they do not push the tray past its
    // limit: in the next row 428 + 36 stays 428.
    QTest::newRow("footer extras") << 1 << 380.0 << 0.0 << 68.0 << QSizeF(380, 356);
    QTest::newRow("footer extras capped") << 3 << 380.0 << 0.0 << 36.0 << QSizeF(380, 428);
    QTest::newRow("negative count is empty") << -3 << 380.0 << 0.0 << 0.0 << QSizeF(380, 260);
}

void tst_TrayGeometry::fittedSizeFollowsCountWidthAndNotch()
{
    QFETCH(int, count);
    QFETCH(qreal, width);
    QFETCH(qreal, notch);
    QFETCH(qreal, footer);
    QFETCH(QSizeF, size);
    QCOMPARE(TrayStyle::fittedSize(count, width, notch, footer), size);
}

void tst_TrayGeometry::accentIsLiftedOnlyForLightThemes()
{
    const QColor teal(0x28, 0x67, 0x5F);
    const QColor lifted = TrayColors::accent(teal, false);
    QVERIFY(lifted.lightnessF() > teal.lightnessF());
    // Lifting moves each channel 35 % of the way to white: red goes from 40 to 40 + 215 × 0.35 =
    // 115.25, rounded to 115.
    QCOMPARE(lifted.red(), qRound(0x28 + (255 - 0x28) * 0.35));
    QCOMPARE(TrayColors::accent(teal, true), teal);
    // An unknown theme is treated like a dark one and leaves the colour as it is.
    QCOMPARE(TrayColors::accent(teal, std::nullopt), teal);
    // An invalid colour gives the fallback blue, and that is not lifted even for a light theme:
    // lifting would raise its red from 0 to 89.
    QCOMPARE(TrayColors::accent(QColor(), false), QColor(0, 122, 255));
}

// The class with Q_OBJECT is defined in a source file, not a header, so moc's output has to be
// included after it, as done below.
GLIMPSEHOLD_TEST_GUILESS_MAIN(tst_TrayGeometry)
#include "tst_traygeometry.moc"
