/*
 * Checks that a claim puts its id into the caller's QSet on construction and takes it out when the
 * claim is destroyed, whether by leaving a scope, by an exception or by removal from a list. The
 * set is shared by the claims made on it, so a claim that finds its id already there must leave it
 * in place when it ends.
 */
#include "services/library/IDClaim.h"

#include "TestMain.h"

#include <QTest>

#include <stdexcept>

using namespace glimpsehold;

class tst_IDClaim : public QObject {
    Q_OBJECT
private slots:
    void everyWayOutLetsGo();
    void secondClaimLeavesTheIdToTheFirst();
    void claimsOnManyLetGoInTheirOrder();
};

void tst_IDClaim::everyWayOutLetsGo()
{
    QSet<QUuid> ids;
    const QUuid id = QUuid::createUuid();
    try {
        const IDClaim claim(ids, id);
        QVERIFY(ids.contains(id));
        throw std::runtime_error("refused");
    } catch (const std::runtime_error &) {
    }
    QVERIFY(ids.isEmpty());
}

void tst_IDClaim::secondClaimLeavesTheIdToTheFirst()
{
    QSet<QUuid> ids;
    const QUuid id = QUuid::createUuid();
    {
        const IDClaim first(ids, id);
        {
            const IDClaim second(ids, id);
        }
        QVERIFY(ids.contains(id)); // the first is still at work
    }
    QVERIFY(ids.isEmpty());
}

void tst_IDClaim::claimsOnManyLetGoInTheirOrder()
{
    const QUuid heldBefore = QUuid::createUuid();
    const QUuid first = QUuid::createUuid();
    const QUuid second = QUuid::createUuid();
    QSet<QUuid> ids{heldBefore};
    std::list<IDClaim> claims = IDClaim::all(ids, {first, heldBefore, second});
    QCOMPARE(ids, (QSet<QUuid>{heldBefore, first, second}));
    // The list keeps the order of the ids given, so its front is the claim on first.
    claims.pop_front();
    QCOMPARE(ids, (QSet<QUuid>{heldBefore, second}));
    claims.clear();
    QCOMPARE(ids, QSet<QUuid>{heldBefore}); // left to whoever claimed it first
}

GLIMPSEHOLD_TEST_GUILESS_MAIN(tst_IDClaim)
#include "tst_idclaim.moc"
