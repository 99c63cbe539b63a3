/*
 * Checks that deferred work runs once, after a window has painted, or at a deadline when nothing
 * paints, and not at all once its owner is gone. The work sets flags in the test's own scope,
 * which the window reads while painting.
 */
#include "shell/AfterFirstPaint.h"

#include "TestMain.h"

#include <QPainter>
#include <QTest>
#include <QWidget>

#include <memory>

using namespace glimpsehold;
using namespace std::chrono_literals;

namespace {

/// Notes whether the work had run when it painted.
class Window final : public QWidget {
public:
    explicit Window(const bool &ran) : m_ran(ran) {}
    bool paintedBeforeWork = false;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), Qt::white);
        // Stays true once set, so later paints, which come after the work, don't undo it.
        paintedBeforeWork = paintedBeforeWork || !m_ran;
    }

private:
    const bool &m_ran;
};

} // namespace

class tst_AfterFirstPaint : public QObject {
    Q_OBJECT
private slots:
    void workWaitsForTheFirstPaint();
    void withoutAPaintTheDeadlineRunsIt();
    void goesWithItsOwner();
};

void tst_AfterFirstPaint::workWaitsForTheFirstPaint()
{
    QObject owner;
    int runs = 0;
    bool ran = false;
    AfterFirstPaint::run(&owner, [&] {
        ++runs;
        ran = true;
    });
    // Passing through the event loop isn't enough without a paint.
    QCoreApplication::processEvents();
    QVERIFY(!ran);

    Window window(ran);
    window.resize(120, 80);
    window.show();
    QTRY_VERIFY(ran);
    QVERIFY(window.paintedBeforeWork);
    // A second paint must not run the work again.
    window.update();
    QTest::qWait(50);
    QCOMPARE(runs, 1);
}

void tst_AfterFirstPaint::withoutAPaintTheDeadlineRunsIt()
{
    QObject owner;
    bool ran = false;
    AfterFirstPaint::run(&owner, [&] { ran = true; }, 20ms);
    QTRY_VERIFY(ran);
}

void tst_AfterFirstPaint::goesWithItsOwner()
{
    bool ran = false;
    {
        QObject owner;
        AfterFirstPaint::run(&owner, [&] { ran = true; }, 20ms);
    }
    // Three times the 20 ms deadline, so a timer that survived its owner would have fired.
    QTest::qWait(60);
    QVERIFY(!ran);
}

GLIMPSEHOLD_TEST_MAIN(tst_AfterFirstPaint)
#include "tst_afterfirstpaint.moc"
