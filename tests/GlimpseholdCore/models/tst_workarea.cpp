/*
 * Checks how much of one display stays free of panels. WorkArea::visibleFrame takes the display,
 * the panels' struts, the size of the whole root and an optional work area, and returns the
 * remaining rectangle. Struts are measured from the edges of the root, not of a display, so each
 * also names the stretch of the edge it covers. The last test checks how raw value lists become
 * struts, before any of this geometry applies.
 */
#include "models/WorkArea.h"

#include "TestMain.h"

#include <QTest>

using namespace glimpsehold;

// Makes these types known to Qt's meta-type system, so addColumn and QFETCH can carry them. The
// macro has to stand outside any namespace.
Q_DECLARE_METATYPE(glimpsehold::ScreenStrut)
Q_DECLARE_METATYPE(std::optional<QRect>)

namespace {

// Two 1920 × 1080 displays side by side make a 3840 × 1080 root.
const QSize sideBySide(3840, 1080);
// The last pixel column of this display is 1919 and the next display starts at 1920, so the two
// share none.
const QRect left(0, 0, 1920, 1080);
const QRect right(1920, 0, 1920, 1080);

// The stretch includes both its ends: 0 to 1919 covers the left display and stops short of the
// right one. The other edges keep their default values.
ScreenStrut topPanel(int height, int firstX, int lastX)
{
    ScreenStrut strut;
    strut.top = height;
    strut.topStartX = firstX;
    strut.topEndX = lastX;
    return strut;
}

ScreenStrut bottomDock(int height, int firstX, int lastX)
{
    ScreenStrut strut;
    strut.bottom = height;
    strut.bottomStartX = firstX;
    strut.bottomEndX = lastX;
    return strut;
}

ScreenStrut leftPanel(int width, int firstY, int lastY)
{
    ScreenStrut strut;
    strut.left = width;
    strut.leftStartY = firstY;
    strut.leftEndY = lastY;
    return strut;
}

ScreenStrut rightPanel(int width, int firstY, int lastY)
{
    ScreenStrut strut;
    strut.right = width;
    strut.rightStartY = firstY;
    strut.rightEndY = lastY;
    return strut;
}

} // namespace

class tst_WorkArea : public QObject {
    Q_OBJECT
private slots:
    void panelsKeepTheirOwnDisplay_data();
    void panelsKeepTheirOwnDisplay();
    void strutValues();
};

void tst_WorkArea::panelsKeepTheirOwnDisplay_data()
{
    QTest::addColumn<QRect>("display");
    QTest::addColumn<QList<ScreenStrut>>("struts");
    QTest::addColumn<QSize>("root");
    QTest::addColumn<std::optional<QRect>>("workArea");
    QTest::addColumn<QRect>("visible");
    const QSize one(1920, 1080);
    // A typed empty value, since a bare std::nullopt would not match the type of the column.
    const std::optional<QRect> none;

    QTest::newRow("no panel") << left << QList<ScreenStrut>{} << one << none << left;
    // The top moves down by 27 and the height shrinks by the same amount: 1080 − 27 = 1053. The
    // work area agrees with the strut, and the cut must not be made twice.
    QTest::newRow("a 27-pixel top panel") << left << QList{topPanel(27, 0, 1919)} << one
                                          << std::optional(QRect(0, 27, 1920, 1053)) << QRect(0, 27, 1920, 1053);
    // The older form has four depths and no stretches, so the dock counts along the whole bottom
    // edge: 1080 − 48 = 1032. The dereference relies on all four values being given.
    QTest::newRow("a bottom dock as the older strut gives it")
        << left << QList{*ScreenStrut::full({0, 0, 0, 48}, one)} << one << none << QRect(0, 0, 1920, 1032);

    // The window manager's one work area cuts the whole root; the struts say where.
    const QList<ScreenStrut> panelOnTheLeft{topPanel(27, 0, 1919)};
    const std::optional<QRect> wholeRoot = QRect(0, 27, 3840, 1053);
    QTest::newRow("top panel on the left display: left")
        << left << panelOnTheLeft << sideBySide << wholeRoot << QRect(0, 27, 1920, 1053);
    // The right display stays whole although the work area starts at 27. The strut already
    // accounts for that cut and places it on the left, so the work area must not apply it here
    // again.
    QTest::newRow("top panel on the left display: right") << right << panelOnTheLeft << sideBySide << wholeRoot << right;
    QTest::newRow("a panel across both")
        << right << QList{topPanel(30, 0, 3839)} << sideBySide << wholeRoot << QRect(1920, 30, 1920, 1050);
    // The strut is measured from x = 3840 inwards, which leaves 1920 − 64 = 1856 of this display.
    QTest::newRow("a side panel at the root's right edge")
        << right << QList{rightPanel(64, 0, 1079)} << sideBySide << none << QRect(1920, 0, 1856, 1080);
    // The panel covers x from 0 to 63, far from this display, although its vertical stretch
    // matches.
    QTest::newRow("a side panel on the other display") << right << QList{leftPanel(64, 0, 1079)} << sideBySide
                                                       << none << right;
    QTest::newRow("a dock at the bottom of the right display")
        << right << QList{bottomDock(48, 1920, 3839)} << sideBySide << none << QRect(1920, 0, 1920, 1032);

    // Stacked: the top panel's band lies on the upper display only.
    QTest::newRow("stacked: the lower display") << QRect(0, 1080, 1920, 1080) << QList{topPanel(27, 0, 1919)}
                                                << QSize(1920, 2160) << none << QRect(0, 1080, 1920, 1080);

    // A panel the desktop draws itself (GNOME's top bar) has no strut: the work area tells.
    QTest::newRow("a top bar only the work area knows")
        << left << QList<ScreenStrut>{} << sideBySide << std::optional(QRect(0, 32, 3840, 1048))
        << QRect(0, 32, 1920, 1048);
    // The two sources are combined: the strut gives the left edge at 40 and the work area the top
    // at 32. That leaves 1920 − 40 = 1880 by 1080 − 32 = 1048.
    QTest::newRow("the work area beyond a strut")
        << left << QList{leftPanel(40, 0, 1079)} << one << std::optional(QRect(40, 32, 1880, 1048))
        << QRect(40, 32, 1880, 1048);

    // Nonsense from other programs changes nothing, or leaves the display whole.
    QTest::newRow("a stretch that ends before it starts")
        << left << QList{topPanel(27, 500, 100)} << one << none << left;
    // 5000 is more than the height of 1080, so applying it would leave nothing. The display is
    // returned uncut instead of empty.
    QTest::newRow("a strut deeper than the display") << left << QList{topPanel(5000, 0, 1919)} << one << none << left;
    // Ignoring the work area must not discard the strut as well, so the cut of 27 remains.
    QTest::newRow("an empty work area") << left << QList{topPanel(27, 0, 1919)} << one
                                        << std::optional(QRect(0, 0, 0, 0)) << QRect(0, 27, 1920, 1053);
    // This work area is not empty but starts at x = 5000, outside the display, so intersecting
    // with it would leave nothing.
    QTest::newRow("a work area beside the display")
        << left << QList{topPanel(27, 0, 1919)} << one << std::optional(QRect(5000, 0, 100, 100))
        << QRect(0, 27, 1920, 1053);
}

void tst_WorkArea::panelsKeepTheirOwnDisplay()
{
    QFETCH(QRect, display);
    QFETCH(QList<ScreenStrut>, struts);
    QFETCH(QSize, root);
    QFETCH(std::optional<QRect>, workArea);
    QFETCH(QRect, visible);
    QCOMPARE(WorkArea::visibleFrame(display, struts, root, workArea), visible);
}

void tst_WorkArea::strutValues()
{
    // Lists that are too short give no strut at all, rather than one with the absent values taken
    // as 0.
    QCOMPARE(ScreenStrut::partial({0, 0, 27}), std::nullopt);
    QCOMPARE(ScreenStrut::full({0, 0}, QSize(100, 100)), std::nullopt);
    // The four depths come first, in the order left, right, top, bottom, followed by a start and
    // an end for each. The top's pair is therefore at positions 8 and 9, counted from 0.
    const auto partial = ScreenStrut::partial({0, 0, 27, 0, 0, 0, 0, 0, 10, 1909, 0, 0});
    QVERIFY(partial);
    QCOMPARE(partial->top, 27);
    QCOMPARE(partial->topStartX, 10);
    QCOMPARE(partial->topEndX, 1909);
    // A value no root can have is held, so nothing overflows.
    const auto huge = ScreenStrut::partial({0xFFFFFFFF, 0, 0, 0, 0, 0xFFFFFFFF, 0, 0, 0, 0, 0, 0});
    // 0xFFFFFFFF does not fit a signed 32-bit int and could turn negative, hence the check on both
    // sides.
    QVERIFY(huge && huge->left > 0 && huge->left <= 65534);
    const auto full = ScreenStrut::full({0, 0, 0, 48}, QSize(1920, 1080));
    QVERIFY(full);
    QCOMPARE(full->bottomStartX, 0);
    // The end is the last pixel and not the width: 1920 − 1 = 1919.
    QCOMPARE(full->bottomEndX, 1919);
}

GLIMPSEHOLD_TEST_GUILESS_MAIN(tst_WorkArea)
#include "tst_workarea.moc"
