/*
 * Drives MemoryGiveBack with a virtual clock and a pool of one thread, so that quiet spells pass
 * without real waiting. Ends reported on other threads are posted to the GUI thread, where they
 * start the quiet spell again; once it has passed, the callback runs on the pool. The tests count
 * callbacks to show that bursts are merged, put off or dropped.
 */
#include "services/app/MemoryGiveBack.h"

#include "platform/Clock.h"
#include "services/app/WorkPools.h"

#include "TestMain.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

using namespace glimpsehold;
using namespace std::chrono_literals;

// Work tells ends from any thread; one place gives the memory back, once a
// burst has been quiet for a while, on a worker.
class tst_MemoryGiveBack : public QObject {
    Q_OBJECT
private slots:
    void aBurstOfEndsFromManyThreadsGivesBackOnceWhenQuiet();
    void anEndDuringTheQuietPutsItOff();
    void aGiveBackWaitingForThePoolTakesTheNextOneIn();
    void nothingIsGivenBackOnceItIsGone();
};

namespace {

// Members are destroyed in reverse order, so giveBack goes first, while the clock, pool and
// counters it refers to still exist.
struct GiveBackFixture {
    VirtualClock clock;
    WorkPool pool{1};
    std::atomic<int> givenBack{0};
    std::atomic<bool> onTheGuiThread{false};
    std::unique_ptr<MemoryGiveBack> giveBack = std::make_unique<MemoryGiveBack>(clock, &pool, [this] {
        // The callback records the thread in a flag, and the test checks it later on its own
        // thread.
        if (QThread::currentThread() == qApp->thread())
            onTheGuiThread = true;
        ++givenBack;
    });

    /// Lets ends posted from other threads arrive, then moves time on.
    void advance(Duration step)
    {
        QCoreApplication::processEvents();
        clock.advance(step);
        // Waits for the callback the clock may have queued, so that the counter can be read as
        // soon as advance() returns.
        pool.waitForDone();
    }
};

} // namespace

void tst_MemoryGiveBack::aBurstOfEndsFromManyThreadsGivesBackOnceWhenQuiet()
{
    GiveBackFixture fixture;
    std::vector<std::thread> workers;
    for (int worker = 0; worker < 4; ++worker) {
        workers.emplace_back([&fixture] {
            for (int end = 0; end < 100; ++end)
                fixture.giveBack->largeWorkEnded();
        });
    }
    for (std::thread &worker : workers)
        worker.join();
    fixture.giveBack->largeWorkEnded(); // and one from the GUI thread

    fixture.advance(MemoryGiveBack::quiet - 1ms);
    QCOMPARE(fixture.givenBack.load(), 0);
    fixture.advance(1ms);
    QCOMPARE(fixture.givenBack.load(), 1);
    QVERIFY(!fixture.onTheGuiThread);
    // Ten more quiet spells with no new end must not bring a second callback.
    fixture.advance(10 * MemoryGiveBack::quiet);
    QCOMPARE(fixture.givenBack.load(), 1);
}

void tst_MemoryGiveBack::anEndDuringTheQuietPutsItOff()
{
    GiveBackFixture fixture;
    fixture.giveBack->largeWorkEnded();
    fixture.advance(MemoryGiveBack::quiet - 100ms);
    std::thread([&fixture] { fixture.giveBack->largeWorkEnded(); }).join();
    // This reaches the first end's deadline, but the end posted 100 ms before it has started the
    // wait anew: quiet - 100 ms still remain.
    fixture.advance(100ms);
    QCOMPARE(fixture.givenBack.load(), 0);
    fixture.advance(MemoryGiveBack::quiet - 100ms);
    QCOMPARE(fixture.givenBack.load(), 1);
}

void tst_MemoryGiveBack::aGiveBackWaitingForThePoolTakesTheNextOneIn()
{
    GiveBackFixture fixture;
    std::promise<void> gate;
    fixture.pool.start([opened = gate.get_future().share()] { opened.wait(); }); // the pool is busy
    for (int burst = 0; burst < 3; ++burst) {
        fixture.giveBack->largeWorkEnded();
        // Moves the clock directly, because fixture.advance() would wait for the pool, whose one
        // thread is blocked until the gate opens.
        fixture.clock.advance(MemoryGiveBack::quiet);
    }
    gate.set_value();
    fixture.pool.waitForDone();
    // Three quiet spells passed while the first callback was still queued, and they share that one
    // run.
    QCOMPARE(fixture.givenBack.load(), 1);

    // Once it has run, the next quiet spell gives back again.
    std::thread([&fixture] { fixture.giveBack->largeWorkEnded(); }).join();
    fixture.advance(MemoryGiveBack::quiet);
    QCOMPARE(fixture.givenBack.load(), 2);
}

void tst_MemoryGiveBack::nothingIsGivenBackOnceItIsGone()
{
    GiveBackFixture fixture;
    std::thread([&fixture] { fixture.giveBack->largeWorkEnded(); }).join(); // posted, not heard yet
    fixture.giveBack->largeWorkEnded();
    // Destroyed with one end still in the event queue and a quiet spell under way; neither may
    // reach the callback when events and time move on below.
    fixture.giveBack.reset();
    fixture.advance(10 * MemoryGiveBack::quiet);
    QCOMPARE(fixture.givenBack.load(), 0);
}

GLIMPSEHOLD_TEST_GUILESS_MAIN(tst_MemoryGiveBack)
#include "tst_memorygiveback.moc"
