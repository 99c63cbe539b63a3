#include "platform/files/FolderWatcher.h"

#include "TestMain.h"

#include <QDir>
#include <QFile>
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
    void movesAreToldFromDeletions();
    void whatInotifyHoldsIsHandedOverOnRequest();
};

void tst_FolderWatcher::firstChangeComesAtOnceThenBatchesWaitForTheLatency()
{
    QTemporaryDir dir;
    VirtualClock clock;
    int batches = 0;
    FolderWatcher watcher([&](const QList<FolderEvent> &) { ++batches; }, clock);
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
    FolderWatcher watcher([&](const QList<FolderEvent> &) { ++batches; }, clock);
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
    FolderWatcher watcher([](const QList<FolderEvent> &) {}, clock);
    watcher.watch({later, dir.path()});
    QCOMPARE(watcher.watched(), (QStringList{dir.path(), later}));
    QCOMPARE(watcher.active(), QStringList{dir.path()});

    QVERIFY(QDir().mkpath(later));
    watcher.watch({dir.path(), later});
    QCOMPARE(watcher.active(), (QStringList{dir.path(), later}));

    watcher.watch({});
    QVERIFY(watcher.active().isEmpty());
}

// What the library must tell apart: a file deleted, renamed, moved between
// watched folders, moved away to a folder not watched, or moved in.
void tst_FolderWatcher::movesAreToldFromDeletions()
{
    QTemporaryDir dir;
    const QString shots = dir.path() + u"/Shots"_qs;
    const QString other = dir.path() + u"/Other"_qs;
    const QString away = dir.path() + u"/Away"_qs;
    for (const QString &folder : {shots, other, away})
        QVERIFY(QDir().mkpath(folder));
    for (const QString &name : {u"a.png"_qs, u"b.png"_qs, u"c.png"_qs, u"d.png"_qs})
        QVERIFY(QFile(shots + u'/' + name).open(QIODevice::WriteOnly));
    QVERIFY(QFile(away + u"/e.png"_qs).open(QIODevice::WriteOnly));
    VirtualClock clock;
    QList<FolderEvent> events;
    FolderWatcher watcher([&](const QList<FolderEvent> &batch) { events << batch; }, clock);
    watcher.watch({shots, other});

    QVERIFY(QFile::remove(shots + u"/a.png"_qs));
    QVERIFY(QFile::rename(shots + u"/b.png"_qs, shots + u"/Renamed.png"_qs));
    QVERIFY(QFile::rename(shots + u"/c.png"_qs, other + u"/c.png"_qs));
    QVERIFY(QFile::rename(shots + u"/d.png"_qs, away + u"/d.png"_qs));
    QVERIFY(QFile::rename(away + u"/e.png"_qs, shots + u"/e.png"_qs));
    QTRY_COMPARE(clock.pendingCount(), std::size_t(1));
    QTest::qWait(20); // lets every event arrive
    clock.runDue();

    using Kind = FolderEvent::Kind;
    QCOMPARE(events, (QList<FolderEvent>{{Kind::deleted, shots + u"/a.png"_qs, {}},
                                         {Kind::moved, shots + u"/b.png"_qs, shots + u"/Renamed.png"_qs},
                                         {Kind::moved, shots + u"/c.png"_qs, other + u"/c.png"_qs},
                                         {Kind::movedAway, shots + u"/d.png"_qs, {}},
                                         {Kind::arrived, shots + u"/e.png"_qs, {}}}));
}

// A decision about a missing file first takes what the watcher holds: events
// inotify has not reported yet and a batch still waiting for its time.
void tst_FolderWatcher::whatInotifyHoldsIsHandedOverOnRequest()
{
    QTemporaryDir dir;
    const QString shots = dir.path() + u"/Shots"_qs;
    QVERIFY(QDir().mkpath(shots));
    for (const QString &name : {u"a.png"_qs, u"b.png"_qs})
        QVERIFY(QFile(shots + u'/' + name).open(QIODevice::WriteOnly));
    VirtualClock clock;
    int batches = 0;
    FolderWatcher watcher([&](const QList<FolderEvent> &) { ++batches; }, clock);
    QVERIFY(watcher.takePending().isEmpty()); // nothing watched yet
    watcher.watch({shots});

    using Kind = FolderEvent::Kind;
    QVERIFY(QFile::remove(shots + u"/a.png"_qs));
    QTRY_COMPARE(clock.pendingCount(), std::size_t(1)); // read, its batch on the way
    QVERIFY(QFile::remove(shots + u"/b.png"_qs));       // still in inotify
    QCOMPARE(watcher.takePending(), (QList<FolderEvent>{{Kind::deleted, shots + u"/a.png"_qs, {}},
                                                        {Kind::deleted, shots + u"/b.png"_qs, {}}}));
    clock.advance(std::chrono::seconds(1));
    QCoreApplication::processEvents();
    QCOMPARE(batches, 0); // told once
    QVERIFY(watcher.takePending().isEmpty());
}

GLIMPSEHOLD_TEST_GUILESS_MAIN(tst_FolderWatcher)
#include "tst_folderwatcher.moc"
