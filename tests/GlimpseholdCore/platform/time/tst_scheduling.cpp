/*
 * Checks when scheduled work runs, when it is cancelled and how results come back from worker
 * threads. The TaskSlot tests share a VirtualClock with their slot and move it by hand with
 * advance(), so an hour passes at once and the order of calls is exact. The detached() tests use
 * real pool threads instead, so they need test::run() or hand-turned event processing before the
 * awaiting coroutine can go on.
 */
#include "platform/time/TaskSlot.h"
#include "models/GlimpseholdError.h"
#include "services/app/Detached.h"

#include "TestMain.h"
#include "TestSupport.h"

#include <QSemaphore>
#include <QTest>

#include <memory>

using namespace glimpsehold;
using namespace std::chrono_literals;

class tst_Scheduling : public QObject {
    Q_OBJECT
private slots:
    void virtualClockRunsDueCallsInTimeOrder();
    void startAfterRunsOnceAtItsTime();
    void startingANewTaskCancelsTheOldOne();
    void coroutineSeesCancellationAfterItsSleep();
    void taskMayReplaceItselfFromInside();
    void detachedHandsBackTheWorkersOwnError();
    void runRethrowsWhatTheTaskThrew();
    void detachedWorkWhoseOwnerIsGoneNeverResumes_data();
    void detachedWorkWhoseOwnerIsGoneNeverResumes();
};

void tst_Scheduling::virtualClockRunsDueCallsInTimeOrder()
{
    VirtualClock clock;
    QStringList log;
    clock.schedule(200ms, [&] { log << u"b"_qs; });
    // The inner call is added while advance(199ms) is under way: it falls due at 100 + 50 = 150
    // ms, so that same advance has to run it too.
    clock.schedule(100ms, [&] { log << u"a"_qs; clock.schedule(50ms, [&] { log << u"a+50"_qs; }); });
    const auto late = clock.schedule(100ms, [&] { log << u"cancelled"_qs; });
    clock.cancel(late);
    clock.advance(199ms);
    QCOMPARE(log, (QStringList{u"a"_qs, u"a+50"_qs}));
    QCOMPARE(clock.monotonic(), 199ms);
    clock.advance(1ms);
    QCOMPARE(log.last(), u"b"_qs);
    // 199 + 1 ms have passed, and a fresh clock gives the starting time, so each VirtualClock has
    // to start at the same wall time.
    QCOMPARE(clock.now(), VirtualClock().now().addMSecs(200));
}

void tst_Scheduling::startAfterRunsOnceAtItsTime()
{
    VirtualClock clock;
    TaskSlot slot(clock);
    int runs = 0;
    slot.startAfter(10s, [&] { ++runs; });
    QVERIFY(slot.isActive());
    clock.advance(9999ms);
    QCOMPARE(runs, 0);
    clock.advance(1ms);
    QCOMPARE(runs, 1);
    QVERIFY(!slot.isActive());
    clock.advance(1h);
    QCOMPARE(runs, 1);
}

void tst_Scheduling::startingANewTaskCancelsTheOldOne()
{
    VirtualClock clock;
    TaskSlot slot(clock);
    QStringList log;
    slot.startAfter(1s, [&] { log << u"old"_qs; });
    slot.startAfter(2s, [&] { log << u"new"_qs; });
    clock.advance(5s);
    QCOMPARE(log, QStringList{u"new"_qs});
    slot.startAfter(1s, [&] { log << u"cancelled"_qs; });
    slot.cancel();
    clock.advance(5s);
    QCOMPARE(log, QStringList{u"new"_qs});
}

void tst_Scheduling::coroutineSeesCancellationAfterItsSleep()
{
    VirtualClock clock;
    TaskSlot slot(clock);
    QStringList log;
    slot.start([&](CancellationToken token) -> QCoro::Task<> {
        co_await clock.sleep(1s);
        // Starting the second task does not destroy the first: it still resumes after its sleep
        // and has to ask its own token.
        log << (token.isCancelled() ? u"first cancelled"_qs : u"first ran"_qs);
    });
    slot.start([&](CancellationToken token) -> QCoro::Task<> {
        co_await clock.sleep(2s);
        log << (token.isCancelled() ? u"second cancelled"_qs : u"second ran"_qs);
    });
    clock.advance(3s);
    QCOMPARE(log, (QStringList{u"first cancelled"_qs, u"second ran"_qs}));
    QVERIFY(!slot.isActive());
}

void tst_Scheduling::taskMayReplaceItselfFromInside()
{
    VirtualClock clock;
    TaskSlot slot(clock);
    int ticks = 0;
    // A named std::function lets the body start itself again; it is captured by reference, so it
    // has to outlive the clock's last advance.
    std::function<void()> tick = [&] {
        slot.start([&](CancellationToken token) -> QCoro::Task<> {
            co_await clock.sleep(1s);
            if (token.isCancelled())
                co_return;
            // The ticks come at 1, 2 and 3 s; the third starts nothing, so the rest of the 10 s
            // stays quiet. The nested start cancels the running task, which must therefore do no
            // more work after it.
            if (++ticks < 3)
                tick(); // replaces the task that is running now
        });
    };
    tick();
    clock.advance(10s);
    QCOMPARE(ticks, 3);
}

void tst_Scheduling::detachedHandsBackTheWorkersOwnError()
{
    QObject owner;
    auto task = [&owner]() -> QCoro::Task<QString> {
        try {
            co_await detached(owner, WorkPools::userInitiated(), [] {
                // Thrown on a pool thread, yet caught below by its own type in the awaiting
                // coroutine.
                throw GlimpseholdError::clipboardFailed();
            });
        } catch (const GlimpseholdError &error) {
            co_return error.message();
        }
        // Reached only if nothing was thrown; the empty text then fails the comparison.
        co_return QString();
    };
    QCOMPARE(test::run(task()), u"The image could not be copied to the clipboard."_qs);
    QCOMPARE(test::run(detached(owner, WorkPools::userInitiated(), [] { return 6 * 7; })), 42);
}

void tst_Scheduling::runRethrowsWhatTheTaskThrew()
{
    QObject owner;
    auto failing = [&owner]() -> QCoro::Task<int> {
        // Puts an await before the throw, so the exception has to travel through the task to
        // run().
        co_await detached(owner, WorkPools::userInitiated(), [] { return 0; });
        throw GlimpseholdError::alreadySaving();
    };
    QVERIFY_THROWS_EXCEPTION(GlimpseholdError, test::run(failing()));
}

void tst_Scheduling::detachedWorkWhoseOwnerIsGoneNeverResumes_data()
{
    QTest::addColumn<bool>("ownerGoes");
    QTest::newRow("owner stays") << false;
    QTest::newRow("owner gone while the work runs") << true;
}

void tst_Scheduling::detachedWorkWhoseOwnerIsGoneNeverResumes()
{
    QFETCH(bool, ownerGoes);
    WorkPool pool(1);
    auto owner = std::make_unique<QObject>();
    // The worker releases "running" once it has begun, then blocks on "finish", so the owner can
    // be removed at a known point in between.
    QSemaphore running, finish;
    auto work = [&running, &finish] {
        running.release();
        finish.acquire();
        return 1;
    };
    int resumed = 0;
    // Captures nothing: the pointers and the work are parameters, which the coroutine frame keeps
    // across the suspension.
    auto awaiting = [](QObject &owner, WorkPool *pool, auto work, int *resumed) -> QCoro::Task<> {
        *resumed += co_await detached(owner, pool, std::move(work));
    };
    QCoro::Task<> task = awaiting(*owner, &pool, work, &resumed);
    // Without this wait the owner might go before the work has begun, which is another case.
    running.acquire();
    if (ownerGoes)
        owner.reset();
    finish.release();
    pool.waitForDone();
    // waitForDone() covers only the worker; the resumption needs this thread's events. Several
    // turns leave room for events that post others, and for a wrong resumption to show.
    for (int turn = 0; turn < 3; ++turn) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    QCOMPARE(resumed, ownerGoes ? 0 : 1);
}

GLIMPSEHOLD_TEST_GUILESS_MAIN(tst_Scheduling)
#include "tst_scheduling.moc"
