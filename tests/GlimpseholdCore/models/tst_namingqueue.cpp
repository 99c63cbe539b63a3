/*
 * Checks a queue that holds one current id and an ordered list of pending ones. Ids come in
 * through enqueue, which waits its turn, or open, which takes the current place at once. They
 * leave through advance, remove or deferAll. Most tests build a queue, make a call, and compare
 * both the current id and the pending order.
 */
#include "models/NamingQueue.h"

#include "TestMain.h"

#include <QTest>

using namespace glimpsehold;

namespace {

const QUuid A{u"AAAAAAAA-0000-0000-0000-000000000000"_qs};
const QUuid B{u"BBBBBBBB-0000-0000-0000-000000000000"_qs};
const QUuid C{u"CCCCCCCC-0000-0000-0000-000000000000"_qs};
const QUuid D{u"DDDDDDDD-0000-0000-0000-000000000000"_qs};

// The first id becomes current and the others wait in the order given, so queueOf({A, B, C}) shows
// A with B, C pending.
NamingQueue queueOf(std::initializer_list<QUuid> ids)
{
    NamingQueue queue;
    for (const QUuid &id : ids)
        queue.enqueue(id);
    return queue;
}

// A failing QCOMPARE returns from this helper only, so the calling test carries on with its next
// line.
void verifyQueue(const NamingQueue &queue, std::optional<QUuid> current, const QList<QUuid> &pending)
{
    QCOMPARE(queue.current(), current);
    QCOMPARE(queue.pending(), pending);
}

} // namespace

class tst_NamingQueue : public QObject {
    Q_OBJECT
private slots:
    void enqueueShowsTheFirstAndLinesUpTheRest();
    void openShowsAtOnceAndBringsThePreviousBackNext();
    void advanceSkipsUnavailableIdsForGood();
    void removeForgetsIdsWithoutAdvancing();
    void deferAllEmptiesTheQueue();
    void equalityCountsPendingOrder();
};

// The result of enqueue tells whether the id became current, which happens here only for the first
// one.
void tst_NamingQueue::enqueueShowsTheFirstAndLinesUpTheRest()
{
    NamingQueue queue;
    QCOMPARE(queue.enqueue(A), true);
    QCOMPARE(queue.enqueue(B), false);
    QCOMPARE(queue.enqueue(C), false);
    verifyQueue(queue, A, {B, C});

    // neither the shown id nor a waiting one is lined up twice
    QCOMPARE(queue.enqueue(B), false);
    QCOMPARE(queue.enqueue(A), false);
    verifyQueue(queue, A, {B, C});
}

// The id that was current goes to the front of the pending list. From A; B, C, opening C gives C;
// A, B, and opening D then gives D; C, A, B. Opening the id already shown changes nothing.
void tst_NamingQueue::openShowsAtOnceAndBringsThePreviousBackNext()
{
    NamingQueue queue = queueOf({A, B, C});
    queue.open(C);
    verifyQueue(queue, C, {A, B});
    queue.open(C);
    verifyQueue(queue, C, {A, B});
    queue.open(D);
    verifyQueue(queue, D, {C, A, B});

    NamingQueue empty;
    empty.open(A);
    verifyQueue(empty, A, {});
}

void tst_NamingQueue::advanceSkipsUnavailableIdsForGood()
{
    NamingQueue queue = queueOf({A, B, C});
    queue.open(C);   // C; A, B
    QList<QUuid> asked;
    // Records which ids are asked about, to prove that advance tries them in order and stops at
    // the first one accepted.
    const auto allButA = [&](const QUuid &id) { asked << id; return id != A; };
    QCOMPARE(queue.advance(allButA), std::optional(B));
    QCOMPARE(asked, (QList<QUuid>{A, B}));
    verifyQueue(queue, B, {});

    // With nothing left to show, the current id is cleared too, leaving the queue equal to a new
    // one.
    QCOMPARE(queue.advance(allButA), std::nullopt);
    QCOMPARE(queue, NamingQueue());

    NamingQueue noneAvailable = queueOf({A, B, C});
    QCOMPARE(noneAvailable.advance([](const QUuid &) { return false; }), std::nullopt);
    QCOMPARE(noneAvailable, NamingQueue());
}

// The result tells whether the current id was among those removed. In that case nothing takes its
// place until a later call, so B and D stay pending with no current id.
void tst_NamingQueue::removeForgetsIdsWithoutAdvancing()
{
    NamingQueue queue = queueOf({A, B, C, D});
    QCOMPARE(queue.remove({A, C}), true);
    verifyQueue(queue, std::nullopt, {B, D});

    NamingQueue other = queueOf({A, B, C});
    QCOMPARE(other.remove({D, QUuid::createUuid()}), false);
    verifyQueue(other, A, {B, C});
    QCOMPARE(other.remove({B}), false);
    verifyQueue(other, A, {C});
}

void tst_NamingQueue::deferAllEmptiesTheQueue()
{
    NamingQueue queue = queueOf({A, B});
    queue.deferAll();
    QCOMPARE(queue, NamingQueue());
    QCOMPARE(queue.enqueue(C), true);
}

// The last pair holds the same ids but differs in which one is current.
void tst_NamingQueue::equalityCountsPendingOrder()
{
    QCOMPARE(queueOf({A, B, C}), queueOf({A, B, C}));
    QVERIFY(!(queueOf({A, B, C}) == queueOf({A, C, B})));
    QVERIFY(!(queueOf({A, B}) == queueOf({B, A})));
}

GLIMPSEHOLD_TEST_GUILESS_MAIN(tst_NamingQueue)
#include "tst_namingqueue.moc"
