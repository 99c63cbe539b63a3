#include "services/app/Detached.h"
#include "services/app/WorkPools.h"
#include "services/images/PNGEncoder.h"

#include "TestMain.h"
#include "TestSupport.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <atomic>
#include <future>

using namespace glimpsehold;

class tst_WorkPools : public QObject {
    Q_OBJECT
private slots:
    void stoppingSkipsWhatWaitsAndBoundsTheWaitForWhatRuns();
    // Last: it stops the process's pools for good.
    void stopAllEndsWhileAnEncodeWaitsForItsStrips();
};

void tst_WorkPools::stoppingSkipsWhatWaitsAndBoundsTheWaitForWhatRuns()
{
    WorkPool pool(1);
    QObject owner;
    std::promise<void> started, gate;
    const std::shared_future<void> opened = gate.get_future().share();
    std::atomic<int> skippedRan{0};
    QCoro::Task<int> running = detached(owner, &pool, [&started, opened] {
        started.set_value();
        opened.wait();
        return 1;
    });
    started.get_future().wait();
    QCoro::Task<int> queued = detached(owner, &pool, [&skippedRan] { return ++skippedRan; });
    pool.start([&skippedRan] { ++skippedRan; });

    QElapsedTimer elapsed;
    elapsed.start();
    QVERIFY(!pool.stop(QDeadlineTimer(100))); // the running job holds on past the bound
    QVERIFY(elapsed.elapsed() < 2000);
    QCoro::Task<int> late = detached(owner, &pool, [&skippedRan] { return ++skippedRan; });
    gate.set_value();
    QVERIFY(pool.stop(QDeadlineTimer(10000)));

    QCOMPARE(test::run(std::move(running)), 1); // what ran hands back its result
    QVERIFY_THROWS_EXCEPTION(WorkCancelled, test::run(std::move(queued)));
    QVERIFY_THROWS_EXCEPTION(WorkCancelled, test::run(std::move(late)));
    QCOMPARE(skippedRan.load(), 0);
}

void tst_WorkPools::stopAllEndsWhileAnEncodeWaitsForItsStrips()
{
    // Large enough for many strips, with content deflate has to work on.
    QImage image(3000, 2000, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int y = 0; y < image.height(); y += 7)
        painter.fillRect(y % 300, y, 40 + y % 500, 3, QColor::fromHsv(y % 360, 200, 200));
    painter.end();

    std::promise<void> started;
    QObject owner;
    QCoro::Task<std::optional<QByteArray>> encoded =
        detached(owner, WorkPools::userInitiated(), [&image, &started] {
            started.set_value();
            return PNGEncoder::encode(image);
        });
    started.get_future().wait();
    // Strips not yet started are skipped: the encoding thread deflates them
    // itself, so the wait ends and the file is whole.
    QVERIFY(WorkPools::stopAll(QDeadlineTimer(30000)));
    QVERIFY(WorkPools::areIdle());
    const std::optional<QByteArray> bytes = test::run(std::move(encoded));
    QVERIFY(bytes);
    QCOMPARE(QImage::fromData(*bytes, "PNG").convertToFormat(QImage::Format_RGB32), image);

    QVERIFY_THROWS_EXCEPTION(WorkCancelled, test::run(detached(owner, WorkPools::utility(), [] { return 0; })));
}

GLIMPSEHOLD_TEST_GUILESS_MAIN(tst_WorkPools)
#include "tst_workpools.moc"
