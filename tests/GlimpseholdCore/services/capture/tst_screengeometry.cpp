/*
 * Checks the arithmetic that carries a screen rectangle from points to whole pixels, between y-up
 * and y-down axes, and into the coordinates of one display. The rounding cases are tables: a slot
 * ending in _data fills named rows, and Qt Test runs the slot of the same name once for each row,
 * where QFETCH reads the columns back by name and type. ScreenGeometry is tested for single steps
 * such as growing, flipping and clamping, and areaPixels() of the capture service for cutting,
 * shifting and growing combined. The last test covers capture targets, whose equality must tell
 * apart kind, rectangle and display.
 */
#include "services/capture/CaptureTarget.h"
#include "services/capture/ScreenCaptureService.h"
#include "services/capture/ScreenGeometry.h"

#include "TestMain.h"

#include <QTest>

using namespace glimpsehold;

// Exact comparison: QRectF's own == is fuzzy and would hide half a pixel.
#define COMPARE_RECT(actual, expected)                                                                            \
    do {                                                                                                          \
        const QRectF a_ = (actual), e_ = (expected);                                                             \
        QVERIFY2(a_.x() == e_.x() && a_.y() == e_.y() && a_.width() == e_.width() && a_.height() == e_.height(),  \
                 qPrintable(QDebug::toString(a_) + u" != "_qs + QDebug::toString(e_)));                           \
    } while (false)

class tst_ScreenGeometry : public QObject {
    Q_OBJECT
private slots:
    void pixelSize_data();
    void pixelSize();
    void pixelAligned_data();
    void pixelAligned();
    void flipIsItsOwnInverse();
    void rectAndClamp();
    void areaPixels_data();
    void areaPixels();
    void captureTargetEquality();
};

// Width and height are each scaled and then rounded to the nearest integer, whatever the origin.
// At scale 2, 10.25 gives 20.5 and so 21, while 10.2 gives 20.4 and so 20.
void tst_ScreenGeometry::pixelSize_data()
{
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<qreal>("scale");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("half rounds away from zero") << QRectF(0, 0, 10.25, 4) << 2.0 << 21 << 8;
    QTest::newRow("below half rounds down") << QRectF(0, 0, 10.2, 4.1) << 2.0 << 20 << 8;
    QTest::newRow("scale 1") << QRectF(5, 5, 100, 50) << 1.0 << 100 << 50;
    QTest::newRow("fractional scale") << QRectF(0, 0, 100, 50) << 1.5 << 150 << 75;
    QTest::newRow("an aligned rectangle") << QRectF(10, 5, 10.5, 4.5) << 2.0 << 21 << 9;
    QTest::newRow("label of a 100 × 50 drag at 2") << QRectF(7, 9, 100, 50) << 2.0 << 200 << 100;
}

void tst_ScreenGeometry::pixelSize()
{
    QFETCH(QRectF, rect);
    QFETCH(qreal, scale);
    QFETCH(int, width);
    QFETCH(int, height);
    QCOMPARE(ScreenGeometry::pixelSize(rect, scale), std::pair(width, height));
}

// The edges are rounded here, not the size: left and top go down, right and bottom go up. In the
// first row x runs from 20.6 to 40.4 pixels, which grows to 20 and 41, or 10.0 to 20.5 points; y
// runs from 10.5 to 18.5, which grows to 10 and 19, or 5.0 to 9.5.
void tst_ScreenGeometry::pixelAligned_data()
{
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<qreal>("scale");
    QTest::addColumn<QRectF>("aligned");
    // Growing outwards is symmetric in y, so the y-up example holds as it is in y-down.
    QTest::newRow("grown to half points at 2") << QRectF(10.3, 5.25, 9.9, 4.0) << 2.0 << QRectF(10.0, 5.0, 10.5, 4.5);
    QTest::newRow("already whole") << QRectF(1, 2, 3, 4) << 1.0 << QRectF(1, 2, 3, 4);
    // Below zero, outwards still means towards minus infinity: −10.3 becomes −11 and −0.2 becomes
    // −1. Truncation would give −10 and 0 and cut into the rectangle.
    QTest::newRow("negative origin") << QRectF(-10.3, -0.2, 1, 1) << 1.0 << QRectF(-11, -1, 2, 2);
    // A scale of zero or less has no pixel grid to align to, so the rectangle must come back
    // untouched.
    QTest::newRow("scale 0 leaves it") << QRectF(10.3, 5.25, 9.9, 4.0) << 0.0 << QRectF(10.3, 5.25, 9.9, 4.0);
    QTest::newRow("negative scale leaves it") << QRectF(10.3, 5.25, 9.9, 4.0) << -2.0 << QRectF(10.3, 5.25, 9.9, 4.0);
}

void tst_ScreenGeometry::pixelAligned()
{
    QFETCH(QRectF, rect);
    QFETCH(qreal, scale);
    QFETCH(QRectF, aligned);
    COMPARE_RECT(ScreenGeometry::pixelAligned(rect, scale), aligned);
}

// The y-up bottom edge becomes the y-down top edge, so a rectangle's height takes part in the
// flip, while a point only goes from y to 900 − y. The values are exact in binary, which lets the
// round trip be compared without tolerance.
void tst_ScreenGeometry::flipIsItsOwnInverse()
{
    const QRectF rect(12.5, 30, 200, 100.25);
    // y-up (12.5, 30) on a 900-point primary screen is y-down 900 − 130.25
    COMPARE_RECT(ScreenGeometry::flip(rect, 900), QRectF(12.5, 769.75, 200, 100.25));
    COMPARE_RECT(ScreenGeometry::flip(ScreenGeometry::flip(rect, 900), 900), rect);
    QCOMPARE(ScreenGeometry::flip(QPointF(3, 100), 900), QPointF(3, 800));
    QCOMPARE(ScreenGeometry::flip(ScreenGeometry::flip(QPointF(3, 100), 900), 900), QPointF(3, 100));
}

void tst_ScreenGeometry::rectAndClamp()
{
    // The two points are any opposite corners of a drag: the smaller x and y become the origin,
    // and the distances become a size that is not negative.
    COMPARE_RECT(ScreenGeometry::rect(QPointF(50, 10), QPointF(20, 40)), QRectF(20, 10, 30, 30));
    COMPARE_RECT(ScreenGeometry::rect(QPointF(5, 5), QPointF(5, 5)), QRectF(5, 5, 0, 0));
    const QRectF display(1920, 0, 1280, 800);
    QCOMPARE(ScreenGeometry::clamp(QPointF(3500, -20), display), QPointF(3200, 0)); // both edges belong
    QCOMPARE(ScreenGeometry::clamp(QPointF(100, 900), display), QPointF(1920, 800));
    QCOMPARE(ScreenGeometry::clamp(QPointF(2000, 400), display), QPointF(2000, 400));
}

// Areas and displays are in points of the shared desktop, and the expected pixels count from the
// display's own corner. In the first row 1540 − 1440 is 100 points, which scale 2 turns into 200
// pixels.
void tst_ScreenGeometry::areaPixels_data()
{
    QTest::addColumn<QRectF>("area");
    QTest::addColumn<QRectF>("display");
    QTest::addColumn<qreal>("scale");
    QTest::addColumn<QRect>("pixels"); // null when the capture is unavailable
    const QRectF right(1440, 0, 1280, 800); // a second display, right of a 1440-point one
    QTest::newRow("inside, made display-local") << QRectF(1540, 100, 200, 50) << right << 2.0 << QRect(200, 200, 400, 100);
    QTest::newRow("half pixels grown outwards") << QRectF(1450.3, 5.25, 9.9, 4) << right << 2.0 << QRect(20, 10, 21, 9);
    // The display ends at x 2720 and y 800, so 100 points remain in each direction of the 300
    // asked for.
    QTest::newRow("beyond the edge is cut") << QRectF(2620, 700, 300, 300) << right << 1.0 << QRect(1180, 700, 100, 100);
    QTest::newRow("wholly outside") << QRectF(0, 0, 300, 300) << right << 1.0 << QRect();
    // The area ends at x 1140 + 300 = 1440, just where the display begins; a shared edge encloses
    // no pixels and counts as no overlap.
    QTest::newRow("touching the edge only") << QRectF(1140, 0, 300, 300) << right << 1.0 << QRect();
    QTest::newRow("empty") << QRectF(1500, 10, 0, 30) << right << 1.0 << QRect();
}

void tst_ScreenGeometry::areaPixels()
{
    QFETCH(QRectF, area);
    QFETCH(QRectF, display);
    QFETCH(qreal, scale);
    QFETCH(QRect, pixels);
    // An absent result is folded into a null QRect, so one column can hold both outcomes.
    QCOMPARE(ScreenCaptureService::areaPixels(area, display, scale).value_or(QRect()), pixels);
}

void tst_ScreenGeometry::captureTargetEquality()
{
    const QRectF rect(10, 20, 30, 40);
    QVERIFY(CaptureTarget::area(rect, 7) == CaptureTarget::area(rect, 7));
    // A width larger by a billionth of a point already makes another target.
    QVERIFY(!(CaptureTarget::area(rect, 7) == CaptureTarget::area(rect.adjusted(0, 0, 1e-9, 0), 7)));
    QVERIFY(!(CaptureTarget::area(rect, 7) == CaptureTarget::area(rect, 8)));
    // Display 7 and window 7 share a number but not a kind, so comparing ids alone would not be
    // enough; a window target reports 0 as its display.
    QVERIFY(!(CaptureTarget::display(7) == CaptureTarget::window(7)));
    QCOMPARE(CaptureTarget::window(7).windowID(), 7u);
    QCOMPARE(CaptureTarget::window(7).displayID(), 0u);
}

// The class with Q_OBJECT lives in this .cpp, so its moc output is included here, after the class
// definition it refers to.
GLIMPSEHOLD_TEST_GUILESS_MAIN(tst_ScreenGeometry)
#include "tst_screengeometry.moc"
