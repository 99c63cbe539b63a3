#include "services/library/FolderWatcher.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace glimpsehold;
using namespace std::chrono_literals;

// Real inotify events; the latency runs on a virtual clock. Folders are made
// and removed to cause changes, since each gives exactly one event.
class tst_FolderWatcher : public QObject {
    Q_OBJECT
private slots:
    void firstChangeComesAtOnceThenBatchesWaitForTheLatency();
    void aFolderMadeAgainIsWatchedAgain();
    void aFolderThatCouldNotBeWatchedIsTriedAgain();
};

void tst_FolderWatcher::firstChangeComesAtOnceThenBatchesWaitForTheLatency()
{
    QTemporaryDir dir;
    VirtualClock clock;
    int batches = 0;
    FolderWatcher watcher([&] { ++batches; }, clock);
    watcher.watch({dir.path(), dir.path()});
    QCOMPARE(watcher.watched(), QStringList{dir.path()});

    QVERIFY(QDir(dir.path()).mkdir(u"a"_qs));
    QTRY_COMPARE(clock.pendingCount(), std::size_t(1));
    clock.runDue();
    QCOMPARE(batches, 1);

    // A burst right after: one batch, once the latency has passed.
    QVERIFY(QDir(dir.path()).mkdir(u"b"_qs));
    QVERIFY(QDir(dir.path()).mkdir(u"c"_qs));
    QTRY_COMPARE(clock.pendingCount(), std::size_t(1));
    QTest::qWait(20); // lets every event of the burst arrive
    clock.advance(FolderWatcher::latency - 1ms);
    QCOMPARE(batches, 1);
    clock.advance(1ms);
    QCOMPARE(batches, 2);

    // Stopping drops a batch on its way and forgets the folders.
    QVERIFY(QDir(dir.path()).rmdir(u"a"_qs));
    QTRY_COMPARE(clock.pendingCount(), std::size_t(1));
    watcher.stop();
    clock.advance(1s);
    QCOMPARE(batches, 2);
    QVERIFY(watcher.watched().isEmpty());
}

void tst_FolderWatcher::aFolderMadeAgainIsWatchedAgain()
{
    QTemporaryDir dir;
    const QString folder = dir.path() + u"/Pictures"_qs;
    QVERIFY(QDir().mkpath(folder));
    VirtualClock clock;
    int batches = 0;
    FolderWatcher watcher([&] { ++batches; }, clock);
    watcher.watch({folder});
    QCOMPARE(watcher.active(), QStringList{folder});

    QVERIFY(QDir(folder).removeRecursively());
    QTRY_VERIFY(watcher.active().isEmpty()); // inotify let go of it
    QVERIFY(QDir().mkpath(folder));
    watcher.watch({folder});
    QCOMPARE(watcher.active(), QStringList{folder});

    clock.advance(1s);
    const int before = batches;
    QVERIFY(QDir(folder).mkdir(u"Shots"_qs));
    QTRY_COMPARE(clock.pendingCount(), std::size_t(1));
    clock.advance(FolderWatcher::latency);
    QCOMPARE(batches, before + 1);
}

void tst_FolderWatcher::aFolderThatCouldNotBeWatchedIsTriedAgain()
{
    QTemporaryDir dir;
    const QString later = dir.path() + u"/Later"_qs;
    VirtualClock clock;
    FolderWatcher watcher([] {}, clock);
    watcher.watch({later, dir.path()});
    QCOMPARE(watcher.watched(), (QStringList{dir.path(), later}));
    QCOMPARE(watcher.active(), QStringList{dir.path()});

    QVERIFY(QDir().mkpath(later));
    watcher.watch({dir.path(), later});
    QCOMPARE(watcher.active(), (QStringList{dir.path(), later}));

    watcher.watch({});
    QVERIFY(watcher.active().isEmpty());
}

QTEST_GUILESS_MAIN(tst_FolderWatcher)
#include "tst_folderwatcher.moc"
