/*
 * Checks the width arithmetic of a resizable side panel: dragging, stepping for accessibility, and
 * the spoken value. The shown width stays between 240 and 480, while the choice to collapse looks
 * at the width before it is held to that range.
 */
#include "models/PanelResizeRules.h"

#include "TestMain.h"

#include <QTest>

#include <limits>

using namespace glimpsehold;

class tst_PanelResizeRules : public QObject {
    Q_OBJECT
private slots:
    void drag_data();
    void drag();
    void accessibilitySteps_data();
    void accessibilitySteps();
    void accessibleValueReadsTheWidthShown();
};

void tst_PanelResizeRules::drag_data()
{
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("translation"); // to the right
    // Turns the sign of the translation around: 100 to the left takes a trailing panel from 300 to
    // 400, and a leading one would shrink.
    QTest::addColumn<bool>("trailing");
    QTest::addColumn<double>("whileDragging");
    QTest::addColumn<bool>("collapses");
    // a panel after the strip widens towards the leading side
    QTest::newRow("100 left") << 300.0 << -100.0 << true << 400.0 << false;
    QTest::newRow("250 left: held at 480") << 300.0 << -250.0 << true << 480.0 << false;
    QTest::newRow("100 right") << 300.0 << 100.0 << true << 240.0 << false;
    // collapse is decided on the unclamped width, below 160
    QTest::newRow("150 right: 150 collapses") << 300.0 << 150.0 << true << 240.0 << true;
    QTest::newRow("140 right: 160 stays") << 300.0 << 140.0 << true << 240.0 << false;
    // 240 - 81 is 159, just under the collapse limit, whereas the row above lands exactly on 160
    // and stays.
    QTest::newRow("from the minimum, 81 right") << 240.0 << 81.0 << true << 240.0 << true;
    // a panel before the strip widens towards the trailing side
    QTest::newRow("leading panel, 100 right") << 300.0 << 100.0 << false << 400.0 << false;
    QTest::newRow("leading panel, 150 left") << 300.0 << -150.0 << false << 240.0 << true;
}

// The collapse check must get draggedWidth and not widthWhileDragging. The held width is at least
// 240, so it could not fall below 160 and no drag would collapse the panel.
void tst_PanelResizeRules::drag()
{
    QFETCH(double, start);
    QFETCH(double, translation);
    QFETCH(bool, trailing);
    QFETCH(double, whileDragging);
    QFETCH(bool, collapses);
    QCOMPARE(PanelResizeRules::widthWhileDragging(start, translation, trailing), whileDragging);
    QCOMPARE(PanelResizeRules::collapses(PanelResizeRules::draggedWidth(start, translation, trailing)), collapses);
}

// One step is 20 points, held to the same range as a drag: 470 + 20 is 490 and ends at 480, 250 -
// 20 is 230 and ends at 240.
void tst_PanelResizeRules::accessibilitySteps_data()
{
    QTest::addColumn<double>("shown");
    QTest::addColumn<bool>("increment");
    QTest::addColumn<double>("result");
    QTest::newRow("300 up") << 300.0 << true << 320.0;
    QTest::newRow("300 down") << 300.0 << false << 280.0;
    QTest::newRow("470 up: held at 480") << 470.0 << true << 480.0;
    QTest::newRow("250 down: held at 240") << 250.0 << false << 240.0;
}

void tst_PanelResizeRules::accessibilitySteps()
{
    QFETCH(double, shown);
    QFETCH(bool, increment);
    QFETCH(double, result);
    QCOMPARE(PanelResizeRules::steppedWidth(shown, increment), result);
}

// The value is held to the range before it is read out, so 1000 gives 480. NaN needs a case of its
// own, because it compares false with both limits.
void tst_PanelResizeRules::accessibleValueReadsTheWidthShown()
{
    QCOMPARE(PanelResizeRules::accessibleValue(300), u"300 points"_qs);
    QCOMPARE(PanelResizeRules::accessibleValue(333.9), u"333 points"_qs); // the fraction dropped
    QCOMPARE(PanelResizeRules::accessibleValue(1000), u"480 points"_qs);
    // a hand-written value that is no number reads as the width shown
    QCOMPARE(PanelResizeRules::accessibleValue(std::numeric_limits<double>::quiet_NaN()), u"300 points"_qs);
}

GLIMPSEHOLD_TEST_GUILESS_MAIN(tst_PanelResizeRules)
#include "tst_panelresizerules.moc"
