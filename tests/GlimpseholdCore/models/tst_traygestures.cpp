/*
 * Checks the pointer rules of the tray with plain numbers, so no window or real mouse is needed. A
 * distance test tells a press from a drag, ClickCounter turns press times and positions into a
 * running count, and onPress and onRelease turn that count into click events. menuTargets then
 * picks the tiles for a menu. The counter keeps state between presses, so the order of the calls
 * in that test matters.
 */
#include "models/TrayGestures.h"

#include "TestMain.h"

#include <QTest>

using namespace glimpsehold;
using namespace glimpsehold::TrayGestures;

class tst_TrayGestures : public QObject {
    Q_OBJECT
private slots:
    void dragsStartStrictlyBeyondTheThreshold_data();
    void dragsStartStrictlyBeyondTheThreshold();
    void pressesInARowAreCountedPastTwo();
    void aRowOfPressesReportsOneClickThenOneDoubleClick();
    void menuActsOnTheSelectionOnlyFromASelectedTile();
};

void tst_TrayGestures::dragsStartStrictlyBeyondTheThreshold_data()
{
    QTest::addColumn<QPointF>("moved");
    QTest::addColumn<qreal>("threshold");
    QTest::addColumn<bool>("drags");
    // tiles
    QTest::newRow("tile: 4.0 points") << QPointF(4, 0) << tileDragThreshold << false;
    QTest::newRow("tile: 4.1 points") << QPointF(4.1, 0) << tileDragThreshold << true;
    // The distance is 5, above the threshold, though neither axis alone goes beyond 4. A check of
    // each axis by itself would fail here.
    QTest::newRow("tile: 3-4-5 diagonal") << QPointF(-3, 4) << tileDragThreshold << true;
    QTest::newRow("tile: still") << QPointF(0, 0) << tileDragThreshold << false;
    // the island: 3 points or less is a click
    QTest::newRow("island: 3.0 points") << QPointF(0, -3) << islandDragThreshold << false;
    QTest::newRow("island: 3.1 points") << QPointF(0, 3.1) << islandDragThreshold << true;
}

void tst_TrayGestures::dragsStartStrictlyBeyondTheThreshold()
{
    QFETCH(QPointF, moved);
    QFETCH(qreal, threshold);
    QFETCH(bool, drags);
    const QPointF start(100, 50);
    QCOMPARE(movedBeyond(start, start + moved, threshold), drags);
}

void tst_TrayGestures::pressesInARowAreCountedPastTwo()
{
    ClickCounter counter;
    const int interval = 400;
    QCOMPARE(counter.press(1000, {10, 10}, interval, 4), 1);
    QCOMPARE(counter.press(1200, {11, 10}, interval, 4), 2);
    // This press comes 500 ms after the first but 300 ms after the second, so the gap is measured
    // from the press before.
    QCOMPARE(counter.press(1500, {11, 11}, interval, 4), 3); // Qt would report no third
    QCOMPARE(counter.press(2000, {11, 11}, interval, 4), 1); // too late: a new row
    QCOMPARE(counter.press(2100, {30, 11}, interval, 4), 1); // too far
    // The press before restarted the row at 30, 11, so this one is measured from there: 2500 −
    // 2100 = 400.
    QCOMPARE(counter.press(2100 + interval, {30, 11}, interval, 4), 2); // the interval itself still counts
}

void tst_TrayGestures::aRowOfPressesReportsOneClickThenOneDoubleClick()
{
    // press 1, release 1, press 2, release 2, press 3, release 3
    QCOMPARE(onPress(1), TileClick::none);
    QCOMPARE(onRelease(1, false), TileClick::click);
    QCOMPARE(onPress(2), TileClick::doubleClick);
    QCOMPARE(onRelease(2, false), TileClick::none);
    QCOMPARE(onPress(3), TileClick::none);
    QCOMPARE(onRelease(3, false), TileClick::none);
    // a press that dragged is no click
    QCOMPARE(onRelease(1, true), TileClick::none);
}

void tst_TrayGestures::menuActsOnTheSelectionOnlyFromASelectedTile()
{
    const QUuid a = QUuid::createUuid(), b = QUuid::createUuid(), c = QUuid::createUuid();
    const TraySelection selection{{a, b}};
    // A tile inside the selection gives nullopt instead of a list of ids, while one outside gives
    // a list of itself and leaves a and b out.
    QCOMPARE(menuTargets(selection, a), std::nullopt);
    QCOMPARE(menuTargets(selection, c), std::optional(QList{c}));
    QCOMPARE(menuTargets({}, a), std::optional(QList{a}));
}

GLIMPSEHOLD_TEST_GUILESS_MAIN(tst_TrayGestures)
#include "tst_traygestures.moc"
