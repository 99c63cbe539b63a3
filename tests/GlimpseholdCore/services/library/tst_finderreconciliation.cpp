/*
 * Replays short scripts of launch, window, activation and paint events against a
 * FinderReconciliation, then checks how many looks it started and whether one is still waiting.
 * The data rows hold the scripts, and the test body turns each word into one call. Deferred work
 * runs on a virtual clock, so it happens only where a script says "turn".
 */
#include "platform/time/Clock.h"
#include "services/library/FinderReconciliation.h"

#include "TestMain.h"

#include <QTest>

using namespace glimpsehold;

class tst_FinderReconciliation : public QObject {
    Q_OBJECT
private slots:
    void looksWhenTheEventsAskForIt_data();
    void looksWhenTheEventsAskForIt();
};

void tst_FinderReconciliation::looksWhenTheEventsAskForIt_data()
{
    // Events in order; "turn" is the next turn of the event loop.
    QTest::addColumn<QString>("events");
    QTest::addColumn<int>("looks");
    // Tells a postponed look from one never asked for: "shown active" and the hidden window both
    // count 0 looks, but only the first is still waiting.
    QTest::addColumn<bool>("waiting");

    QTest::newRow("launch") << u"launch"_qs << 1 << false;
    QTest::newRow("activation of a drawn window, at once") << u"shown paint active"_qs << 1 << false;
    QTest::newRow("each activation") << u"shown paint active inactive active"_qs << 2 << false;
    QTest::newRow("active again without leaving") << u"shown paint active active"_qs << 1 << false;
    QTest::newRow("hidden window") << u"shown paint hidden active turn"_qs << 0 << false;
    // The activation while hidden counts for nothing; the single look comes from the second one,
    // which needs the "inactive" before it to be a change.
    QTest::newRow("shown again") << u"shown paint hidden active inactive shown active"_qs << 1 << false;
    QTest::newRow("activated while hidden, then shown") << u"active shown paint turn"_qs << 0 << false;
    QTest::newRow("before the first drawing: waits") << u"shown active"_qs << 0 << true;
    QTest::newRow("after the drawing: the turn after") << u"shown active paint"_qs << 0 << true;
    QTest::newRow("after the drawing, its turn") << u"shown active paint turn"_qs << 1 << false;
    QTest::newRow("later drawings start nothing") << u"shown active paint turn paint turn"_qs << 1 << false;
    QTest::newRow("the launch's look stands in, before the drawing")
        << u"shown active launch paint turn"_qs << 1 << false;
    // The paint has already put the look off to the next turn, so launching must cancel it, or the
    // turn would make the count 2.
    QTest::newRow("the launch's look stands in, before the turn")
        << u"shown active paint launch turn"_qs << 1 << false;
    QTest::newRow("an activation after the launch still waits") << u"launch shown active paint turn"_qs << 2 << false;
}

void tst_FinderReconciliation::looksWhenTheEventsAskForIt()
{
    QFETCH(QString, events);
    QFETCH(int, looks);
    QFETCH(bool, waiting);
    VirtualClock clock;
    int started = 0;
    // The callback holds a reference to the counter, so the counter is declared first and outlives
    // the object.
    FinderReconciliation reconciliation([&started] { ++started; }, clock);
    // Splitting keeps empty parts, so a doubled space in a script ends in QFAIL like a misspelt
    // word.
    for (const QString &event : events.split(u' ')) {
        if (event == u"launch")
            reconciliation.launched();
        else if (event == u"active" || event == u"inactive")
            reconciliation.applicationActiveChanged(event == u"active");
        else if (event == u"shown" || event == u"hidden")
            reconciliation.windowShownChanged(event == u"shown");
        else if (event == u"paint")
            reconciliation.windowPainted();
        else if (event == u"turn")
            clock.runDue();
        else
            QFAIL(qPrintable(event));
    }
    QCOMPARE(started, looks);
    QCOMPARE(reconciliation.isWaiting(), waiting);
}

GLIMPSEHOLD_TEST_GUILESS_MAIN(tst_FinderReconciliation)
#include "tst_finderreconciliation.moc"
