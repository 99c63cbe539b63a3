#include "services/library/SerialFileWork.h"

#include "TestMain.h"
#include "TestSupport.h"

#include <QMutex>
#include <QSemaphore>
#include <QTest>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <vector>

using namespace glimpsehold;

namespace {

// Takes a turn and holds it across a step on the thread, where another
// coroutine would get in between if turns did not wait for each other.
QCoro::Task<> holdATurn(SerialFileWork *work, QObject *owner, int index, bool throws, QStringList *log)
{
    const SerialFileWork::Turn turn = co_await work->takeTurn(*owner);
    *log << u"start %1"_qs.arg(index);
    auto step = [] {};
    QCoro::Task<> stepping = work->run(*owner, std::move(step));
    co_await std::move(stepping);
    *log << u"end %1"_qs.arg(index);
    if (throws)
        throw std::runtime_error("refused");
}

// Awaits each task in turn; counts those that threw.
QCoro::Task<> awaitAll(std::vector<QCoro::Task<>> tasks, int *errors)
{
    for (QCoro::Task<> &task : tasks) {
        try {
            co_await std::move(task);
        } catch (const std::runtime_error &) {
            ++*errors;
        }
    }
}

QCoro::Task<> takeATurn(SerialFileWork *work, QObject *owner, bool *granted)
{
    const SerialFileWork::Turn turn = co_await work->takeTurn(*owner);
    *granted = true;
}

} // namespace

class tst_SerialFileWork : public QObject {
    Q_OBJECT
private slots:
    void turnsFollowOneAnotherInOrder_data();
    void turnsFollowOneAnotherInOrder();
    void workRunsInTheOrderHandedOver_data();
    void workRunsInTheOrderHandedOver();
    void quitWhileATurnWaits();
    void workDoneAfterItsOwnerIsGoneResumesNothing();
};

void tst_SerialFileWork::turnsFollowOneAnotherInOrder_data()
{
    QTest::addColumn<QList<bool>>("throws"); // one entry for each holder, in the order they take turns
    QTest::newRow("one") << QList<bool>{false};
    QTest::newRow("three in a row") << QList<bool>{false, false, false};
    QTest::newRow("the first throws") << QList<bool>{true, false};
    QTest::newRow("the middle one throws") << QList<bool>{false, true, false};
    QTest::newRow("every one throws") << QList<bool>{true, true, true};
}

void tst_SerialFileWork::turnsFollowOneAnotherInOrder()
{
    QFETCH(QList<bool>, throws);
    SerialFileWork work;
    QObject owner;
    QStringList log;
    std::vector<QCoro::Task<>> holders;
    for (qsizetype i = 0; i < throws.size(); ++i)
        holders.push_back(holdATurn(&work, &owner, int(i), throws.at(i), &log));
    int errors = 0;
    test::run(awaitAll(std::move(holders), &errors));

    QStringList expected;
    for (qsizetype i = 0; i < throws.size(); ++i)
        expected << u"start %1"_qs.arg(i) << u"end %1"_qs.arg(i);
    QCOMPARE(log, expected);
    QCOMPARE(errors, int(throws.count(true)));
    // A holder that threw let go of its turn too: the next is granted.
    bool granted = false;
    test::run(takeATurn(&work, &owner, &granted));
    QVERIFY(granted);
}

void tst_SerialFileWork::workRunsInTheOrderHandedOver_data()
{
    QTest::addColumn<QList<int>>("jobs"); // each returns its value; a negative one throws instead
    QTest::newRow("one") << QList<int>{1};
    QTest::newRow("several") << QList<int>{1, 2, 3, 4};
    QTest::newRow("one throws in the middle") << QList<int>{1, -2, 3};
    QTest::newRow("the first throws") << QList<int>{-1, 2};
}

void tst_SerialFileWork::workRunsInTheOrderHandedOver()
{
    QFETCH(QList<int>, jobs);
    SerialFileWork work;
    QObject owner;
    QMutex mutex;
    QList<int> ran; // on the thread, in the order the jobs ran
    std::vector<QCoro::Task<int>> awaited;
    std::atomic<int> started = 0;
    for (const int value : std::as_const(jobs)) {
        auto job = [&mutex, &ran, value] {
            const QMutexLocker lock(&mutex);
            ran << value;
            if (value < 0)
                throw std::runtime_error("refused");
            return value;
        };
        awaited.push_back(work.run(owner, std::move(job)));
        // Work nobody awaits keeps its place among the rest.
        work.start([&started] { ++started; });
    }

    for (qsizetype i = 0; i < jobs.size(); ++i) {
        if (jobs.at(i) < 0) {
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, test::run(std::move(awaited.at(i))));
        } else {
            QCOMPARE(test::run(std::move(awaited.at(i))), jobs.at(i));
        }
    }
    work.waitForDone();
    const QMutexLocker lock(&mutex);
    QCOMPARE(ran, jobs);
    QCOMPARE(started.load(), int(jobs.size()));
}

void tst_SerialFileWork::quitWhileATurnWaits()
{
    auto work = std::make_unique<SerialFileWork>();
    QObject owner;
    SerialFileWork::Turn held = test::run(work->takeTurn(owner));
    QVERIFY(held.isHeld());
    bool granted = false;
    QCoro::Task<> waiting = takeATurn(work.get(), &owner, &granted);
    std::atomic<bool> ran = false;
    work->start([&ran] { ran = true; });

    // Quitting waits for the work, not for turns: a removal waiting for its
    // turn does not hold up the end of the process.
    work->waitForDone();
    QVERIFY(ran);
    QVERIFY(!granted);
    work.reset();

    // The waiting turn outlives the work it belonged to, and touches none of it.
    held.end();
    QVERIFY(!held.isHeld());
    test::run(std::move(waiting));
    QVERIFY(granted);
}

void tst_SerialFileWork::workDoneAfterItsOwnerIsGoneResumesNothing()
{
    // A removal's undo awaiting a step when its library closes: finishing
    // that step must not run the rest of the undo on the library that's gone,
    // nor may the end of a turn let the next removal go on there.
    auto work = std::make_unique<SerialFileWork>();
    auto owner = std::make_unique<QObject>();
    SerialFileWork::Turn held = test::run(work->takeTurn(*owner));
    bool granted = false;
    QCoro::Task<> waiting = takeATurn(work.get(), owner.get(), &granted);
    bool resumed = false;
    QSemaphore started;
    auto step = [&started] { started.acquire(); }; // still running when the caller waits
    QCoro::Task<> awaiting = [](SerialFileWork *work, QObject *owner, auto step, bool *resumed) -> QCoro::Task<> {
        co_await work->run(*owner, std::move(step));
        *resumed = true;
    }(work.get(), owner.get(), step, &resumed);
    QVERIFY(!resumed);
    started.release();
    work->waitForDone(); // the step finishes
    owner.reset();
    held.end();
    work.reset();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QVERIFY(!resumed);
    QVERIFY(!granted);
}

GLIMPSEHOLD_TEST_GUILESS_MAIN(tst_SerialFileWork)

#include "tst_serialfilework.moc"
