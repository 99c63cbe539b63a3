/*
 * Checks the geometry behind a capture overlay with plain numbers: which window lies under a
 * point, which dragged area counts, what the size label says and where it sits, and which display
 * a frame belongs to. Apart from the label text, each check is a pair in which the _data method
 * fills a table and its partner runs once per row. The expected rectangles are worked out by hand
 * and compared through same(), without tolerance.
 */
#include "services/capture/OverlayGeometry.h"

#include "TestMain.h"

#include <QTest>

using namespace glimpsehold;

Q_DECLARE_METATYPE(std::optional<QRectF>)
Q_DECLARE_METATYPE(std::optional<std::uint32_t>)
Q_DECLARE_METATYPE(QList<glimpsehold::ScreenArea>)

// Exact comparison: QRectF's own == is fuzzy and would hide half a point.
static bool same(const QRectF &a, const QRectF &b)
{
    // Exact equality works here because the coordinates used are whole or half points, which a
    // double holds without rounding.
    return a.x() == b.x() && a.y() == b.y() && a.width() == b.width() && a.height() == b.height();
}

class tst_OverlayGeometry : public QObject {
    Q_OBJECT
private slots:
    void hoveredCandidate_data();
    void hoveredCandidate();
    void acceptedArea_data();
    void acceptedArea();
    void sizeLabelText();
    void sizeLabelFrame_data();
    void sizeLabelFrame();
    void displayWithLargestOverlap_data();
    void displayWithLargestOverlap();
};

void tst_OverlayGeometry::hoveredCandidate_data()
{
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<std::uint32_t>("hovered"); // 0: none

    // The windows span 100 to 200 and 120 to 300 on both axes, so this point is in both and the
    // earlier list entry wins.
    QTest::newRow("front window where two overlap") << QPointF(150, 150) << std::uint32_t(1);
    QTest::newRow("the one behind where only it lies") << QPointF(250, 250) << std::uint32_t(2);
    QTest::newRow("top left edge belongs to the window") << QPointF(100, 100) << std::uint32_t(1);
    // x = 200 is 100 + 100, just past window 1, but still within window 2, which starts at 120.
    QTest::newRow("right edge lies outside") << QPointF(200, 150) << std::uint32_t(2);
    QTest::newRow("bottom edge lies outside the back window") << QPointF(250, 300) << std::uint32_t(0);
    QTest::newRow("nothing there") << QPointF(10, 10) << std::uint32_t(0);
}

void tst_OverlayGeometry::hoveredCandidate()
{
    QFETCH(QPointF, point);
    QFETCH(std::uint32_t, hovered);
    // Order matters: the front window comes first. The ids are list positions plus one, which the
    // lookup at the end of this method relies on, and 0 stays free to mean none.
    const QList<WindowCandidate> frontFirst{{1, QRectF(100, 100, 100, 100), 10}, {2, QRectF(120, 120, 180, 180), 20}};
    const auto found = OverlayGeometry::hoveredCandidate(frontFirst, point);
    QCOMPARE(found ? found->id : 0, hovered);
    if (found)
        QCOMPARE(*found, frontFirst[int(hovered) - 1]);
}

void tst_OverlayGeometry::acceptedArea_data()
{
    QTest::addColumn<QPointF>("start");
    QTest::addColumn<QPointF>("end");
    QTest::addColumn<std::optional<QRectF>>("area");
    QTest::newRow("2 × 50 is discarded") << QPointF(10, 10) << QPointF(12, 60) << std::optional<QRectF>();
    // One short side is enough to discard, however long the other. Together with the 3 × 3 row
    // this puts the limit above 2.5 and no higher than 3.
    QTest::newRow("50 × 2.5 is discarded") << QPointF(10, 10) << QPointF(60, 12.5) << std::optional<QRectF>();
    QTest::newRow("a click is discarded") << QPointF(10, 10) << QPointF(10, 10) << std::optional<QRectF>();
    QTest::newRow("3 × 3 is kept") << QPointF(10, 10) << QPointF(13, 13) << std::optional(QRectF(10, 10, 3, 3));
    // The end point becomes the top left corner: 300 - 100.5 gives the width 199.5 and 200 - 150
    // the height 50. The half point is kept, not rounded.
    QTest::newRow("dragged up and left") << QPointF(300, 200) << QPointF(100.5, 150)
                                         << std::optional(QRectF(100.5, 150, 199.5, 50));
}

void tst_OverlayGeometry::acceptedArea()
{
    QFETCH(QPointF, start);
    QFETCH(QPointF, end);
    QFETCH(std::optional<QRectF>, area);
    const auto accepted = OverlayGeometry::acceptedArea(start, end);
    // Has to come before the dereference below: QCOMPARE leaves the method on a mismatch, so both
    // hold a value by then.
    QCOMPARE(accepted.has_value(), area.has_value());
    if (area)
        QVERIFY2(same(*accepted, *area), qPrintable(QDebug::toString(*accepted)));
}

void tst_OverlayGeometry::sizeLabelText()
{
    // The size is multiplied by the scale, 100 × 2 and 50 × 2; the origin 7, 9 plays no part.
    QCOMPARE(OverlayGeometry::sizeLabelText(QRectF(7, 9, 100, 50), 2), u"200 × 100"_qs);
    QCOMPARE(OverlayGeometry::sizeLabelText(QRectF(0, 0, 1280, 720), 1), u"1280 × 720"_qs);
}

// The label sits 4 points below the selection; when its lower edge would come
// closer than 4 points to the bottom of the view, it moves inside the
// selection along its lower edge. A view 1000 high, text 60 × 14, so the
// label is 70 × 18.
void tst_OverlayGeometry::sizeLabelFrame_data()
{
    QTest::addColumn<QRectF>("selection");
    QTest::addColumn<QRectF>("label");
    QTest::newRow("room below") << QRectF(100, 200, 300, 400) << QRectF(100, 604, 70, 18);
    // The selection ends at 974, so the label runs from 978 to 996, exactly 4 short of 1000. The
    // limit itself still counts as room.
    QTest::newRow("just room: 4 points left below") << QRectF(100, 200, 300, 774) << QRectF(100, 978, 70, 18);
    // Below, the label would end at 975 + 4 + 18 = 997, past 996. Inside, its top is 975 - 4 - 18
    // = 953.
    QTest::newRow("one point short: inside") << QRectF(100, 200, 300, 775) << QRectF(100, 953, 70, 18);
    // The label is wider than this selection, 70 against 50, and still keeps the selection's left
    // edge and its own full width.
    QTest::newRow("down to the bottom edge") << QRectF(20, 900, 50, 100) << QRectF(20, 978, 70, 18);
}

void tst_OverlayGeometry::sizeLabelFrame()
{
    QFETCH(QRectF, selection);
    QFETCH(QRectF, label);
    const QRectF frame = OverlayGeometry::sizeLabelFrame(selection, QSizeF(60, 14), 1000);
    QVERIFY2(same(frame, label), qPrintable(QDebug::toString(frame)));
}

void tst_OverlayGeometry::displayWithLargestOverlap_data()
{
    QTest::addColumn<QRectF>("frame");
    QTest::addColumn<QList<ScreenArea>>("screens");
    QTest::addColumn<std::optional<std::uint32_t>>("display");
    const QList<ScreenArea> sideBySide{{QRectF(0, 0, 1000, 800), 11}, {QRectF(1000, 0, 1000, 800), 22}};
    const QList<ScreenArea> swapped{sideBySide[1], sideBySide[0]};

    QTest::newRow("wholly on the second") << QRectF(1200, 100, 300, 300) << sideBySide << std::optional<std::uint32_t>(22);
    // The frame spans 900 to 1200: 100 points on the first screen, 200 on the second.
    QTest::newRow("mostly on the second") << QRectF(900, 100, 300, 300) << sideBySide << std::optional<std::uint32_t>(22);
    QTest::newRow("half on each: the earlier screen") << QRectF(900, 100, 200, 300) << sideBySide
                                                      << std::optional<std::uint32_t>(11);
    // Same frame as the row above with the list reversed: a tie goes to the list order, not to the
    // position or number of a screen.
    QTest::newRow("half on each, other order") << QRectF(900, 100, 200, 300) << swapped << std::optional<std::uint32_t>(22);
    // With no overlap anywhere the first screen is still the answer, so a result does not prove
    // that the frame touches that display.
    QTest::newRow("on no screen: the first") << QRectF(5000, 5000, 10, 10) << sideBySide
                                             << std::optional<std::uint32_t>(11);
    QTest::newRow("no screens") << QRectF(0, 0, 10, 10) << QList<ScreenArea>() << std::optional<std::uint32_t>();
    // The screen wins the overlap but has an empty number, and that emptiness is passed on as the
    // result.
    QTest::newRow("winner without a number") << QRectF(0, 0, 10, 10) << QList<ScreenArea>{{QRectF(0, 0, 100, 100), {}}}
                                             << std::optional<std::uint32_t>();
}

void tst_OverlayGeometry::displayWithLargestOverlap()
{
    QFETCH(QRectF, frame);
    QFETCH(QList<ScreenArea>, screens);
    QFETCH(std::optional<std::uint32_t>, display);
    QCOMPARE(OverlayGeometry::displayWithLargestOverlap(frame, screens), display);
}

GLIMPSEHOLD_TEST_GUILESS_MAIN(tst_OverlayGeometry)
#include "tst_overlaygeometry.moc"
