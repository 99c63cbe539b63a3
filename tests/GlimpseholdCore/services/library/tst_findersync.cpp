#include "FakeMountTable.h"
#include "RemovalFixture.h"
#include "HeldPool.h"
#include "TestMain.h"
#include "TestSupport.h"

#include "platform/files/FolderWatcher.h"
#include "platform/files/SystemTrasher.h"
#include "services/app/Detached.h"

#include <QProcess>
#include <QTest>

#include <cstdio>
#include <sys/stat.h>

using namespace glimpsehold;
using test::at;
using test::LibraryFixture;
using test::RemovalLibrary;

namespace {

// The process's own disk: <temp> stands for the top of the file system, with
// the home folder (and its Trash) inside. GLib reads the data folder once per
// process, so the home is set in main().
QTemporaryDir &disk()
{
    static QTemporaryDir dir;
    return dir;
}

QString home()
{
    return disk().path() + u"/home"_qs;
}

QString homeTrash()
{
    return home() + u"/.local/share/Trash"_qs;
}

/// A library whose saved files lie in the home folder of the test's disk;
/// the mount table says that disk is mounted at <temp>, so a search for a
/// moved file goes through it and no further.
struct SavedFiles {
    RemovalLibrary removal;
    std::shared_ptr<test::FakeMountTable> mounts = std::make_shared<test::FakeMountTable>();
    /// A place on the same disk that no search reaches: outside the file system's top.
    QTemporaryDir farAway;

    SavedFiles() { mounts->mount(disk().path()); }

    [[nodiscard]] ScreenshotRecord saved(int n, const QString &name, const QString &folder = u"Shots"_qs) const
    {
        return removal.savedRecord(n, name, home() + u'/' + folder);
    }
    /// What a launch does: load, reconcile, watch.
    LibraryModel &launch(const QList<ScreenshotRecord> &records, bool sync = true)
    {
        PreferenceStore(removal.library.defaults).setValue(Preferences::syncDeletionsWithFinder, sync);
        LibraryModel &model = removal.open(records);
        model.setMountTable(mounts);
        model.reconcileWithFinder();
        model.startWatchingFinder();
        return model;
    }
    /// Until the searches and removals started are through. The watcher's
    /// next batch comes only when the test moves the clock on.
    void settle() const
    {
        for (int round = 0; round < 20; ++round) {
            QTest::qWait(5);
            WorkPools::userInitiated()->waitForDone();
            removal.library.model->waitForFileWork();
        }
    }
    /// Every batch the watcher holds delivered, then settled.
    void settleWithBatches()
    {
        for (int round = 0; round < 3; ++round) {
            removal.library.clock.advance(FolderWatcher::latency);
            settle();
        }
    }
};

bool move(const QString &from, const QString &to)
{
    QDir().mkpath(QFileInfo(to).path());
    return QFile::rename(from, to);
}

} // namespace

class tst_FinderSync : public QObject {
    Q_OBJECT
private slots:
    void init();
    void onlyAFileMovedToTheTrashRemovesItsRecord_data();
    void onlyAFileMovedToTheTrashRemovesItsRecord();
    void aMoveToAnotherFileSystemKeepsEveryRecord_data();
    void aMoveToAnotherFileSystemKeepsEveryRecord();
    void onlyATrashedFileIsDeletedAtLaunch_data();
    void onlyATrashedFileIsDeletedAtLaunch();
    void aMovedFileIsFollowedNeverTakenForDeleted_data();
    void aMovedFileIsFollowedNeverTakenForDeleted();
    void severalFilesMovedAwayAtOnceStayMissing_data();
    void severalFilesMovedAwayAtOnceStayMissing();
    void filesAreLookedAtOffTheGuiThreadAndDecidedAsTheyAreThen_data();
    void filesAreLookedAtOffTheGuiThreadAndDecidedAsTheyAreThen();
};

void tst_FinderSync::init()
{
    QDir(home()).removeRecursively();
    QVERIFY(QDir().mkpath(homeTrash() + u"/files"_qs));
}

void tst_FinderSync::onlyAFileMovedToTheTrashRemovesItsRecord_data()
{
    QTest::addColumn<bool>("wholeFolder");
    QTest::addColumn<bool>("trashed"); // else deleted outright (`rm`)
    QTest::newRow("saved file trashed") << false << true;
    QTest::newRow("its folder trashed") << true << true;
    QTest::newRow("saved file deleted") << false << false;
    QTest::newRow("its folder deleted") << true << false;
}

// Real folders and a real watcher; only the batching latency runs on the
// virtual clock. A file moved to the Trash removes its record within a
// second; one deleted outright is missing, and stays listed.
void tst_FinderSync::onlyAFileMovedToTheTrashRemovesItsRecord()
{
    QFETCH(bool, wholeFolder);
    QFETCH(bool, trashed);
    SavedFiles files;
    const ScreenshotRecord gone = files.saved(1, u"Report"_qs, u"Pictures/Shots"_qs);
    const ScreenshotRecord kept = files.saved(2, u"Notes"_qs, u"Pictures/Other"_qs);
    LibraryModel &model = files.launch({gone, kept});
    files.settle();

    const QString path = wholeFolder ? gone.exportInfo->folderPath : gone.exportInfo->filePath;
    if (trashed)
        SystemTrasher().trash(path);
    else
        QVERIFY(wholeFolder ? QDir(path).removeRecursively() : QFile::remove(path));
    const auto decided = [&] {
        files.removal.library.clock.runDue();
        WorkPools::userInitiated()->waitForDone();
        return trashed ? !model.record(gone.id) : model.missingExports().contains(gone.id);
    };
    QTRY_VERIFY_WITH_TIMEOUT(decided(), 1000);
    if (!trashed) {
        files.settleWithBatches();
        files.removal.library.clock.advance(LibraryModel::undoWindow);
        files.settle();
        QCOMPARE(test::recordIDs(model.records()), (QList<QUuid>{gone.id, kept.id}));
        QCOMPARE(model.missingExports(), QSet<QUuid>{gone.id});
        QVERIFY(!model.lastRemoval());
        return;
    }

    QCOMPARE(model.records(), QList<ScreenshotRecord>{kept});
    QCOMPARE(model.lastRemoval()->reason, LibraryModel::RemovalReason::deletedInFinder);
    QVERIFY(model.lastRemoval()->trashedSavedFiles.isEmpty());
    QVERIFY(files.removal.trash->trashed.isEmpty());
    test::run(model.undoLastRemoval());
    QVERIFY(model.record(gone.id));
    QVERIFY(QFile::exists(files.removal.original(gone)));
}

void tst_FinderSync::aMoveToAnotherFileSystemKeepsEveryRecord_data()
{
    QTest::addColumn<bool>("whileOpen");
    QTest::newRow("moved while the app runs") << true;
    QTest::newRow("moved while the app is closed") << false;
}

// Three saved files moved by one `mv` to another file system (a memory one
// here; a USB stick or a second disk for a user): a copy and a deletion to
// inotify, which is no deletion of the user's files. Every record stays and
// follows its file, past the undo window and a relaunch.
void tst_FinderSync::aMoveToAnotherFileSystemKeepsEveryRecord()
{
    QFETCH(bool, whileOpen);
    QTemporaryDir other(u"/dev/shm/glimpsehold-test-XXXXXX"_qs);
    struct stat diskInfo {};
    struct stat otherInfo {};
    if (!other.isValid() || ::stat(QFile::encodeName(disk().path()).constData(), &diskInfo) != 0
        || ::stat(QFile::encodeName(other.path()).constData(), &otherInfo) != 0 || diskInfo.st_dev == otherInfo.st_dev)
        QSKIP("no /dev/shm on a file system of its own");
    SavedFiles files;
    files.mounts->mount(other.path(), u"tmpfs"_qs);
    QList<ScreenshotRecord> records;
    QStringList paths;
    for (int n = 1; n <= 3; ++n) {
        records << files.saved(n, u"Pic %1"_qs.arg(64 + n, 3, 10, QChar(u'0')));
        paths << records.last().exportInfo->filePath;
    }
    LibraryModel *model = nullptr;
    if (whileOpen) {
        model = &files.launch(records);
        files.settle();
    }

    QCOMPARE(QProcess::execute(u"mv"_qs, paths + QStringList{other.path()}), 0);
    if (!whileOpen)
        model = &files.launch(records);
    files.settleWithBatches();
    files.removal.library.clock.advance(LibraryModel::undoWindow);
    files.settle();

    QVERIFY(!model->lastRemoval());
    QVERIFY(model->missingExports().isEmpty());
    QVERIFY(files.removal.trash->trashed.isEmpty());
    const auto followed = [&](const LibraryModel &library) {
        QStringList kept;
        for (const ScreenshotRecord &record : records) {
            if (const std::optional<ScreenshotRecord> now = library.record(record.id); now && now->exportInfo)
                kept << now->exportInfo->filePath;
        }
        return kept;
    };
    QStringList moved;
    for (const QString &path : std::as_const(paths))
        moved << other.path() + u'/' + QFileInfo(path).fileName();
    QCOMPARE(followed(*model), moved);
    QCOMPARE(followed(files.removal.library.open()), moved); // recorded
}

void tst_FinderSync::onlyATrashedFileIsDeletedAtLaunch_data()
{
    QTest::addColumn<QString>("fate"); // of both saved files while the app was closed
    QTest::addColumn<bool>("sync");
    QTest::addColumn<QString>("drive"); // none, plugged or unplugged
    QTest::addColumn<QString>("outcome"); // removed, missing or followed

    QTest::newRow("moved far away") << u"far"_qs << true << u"none"_qs << u"missing"_qs;
    QTest::newRow("moved elsewhere on its disk") << u"disk"_qs << true << u"none"_qs << u"followed"_qs;
    QTest::newRow("gone without a trace") << u"deleted"_qs << true << u"none"_qs << u"missing"_qs;
    QTest::newRow("moved into the Trash") << u"trash"_qs << true << u"none"_qs << u"removed"_qs;
    QTest::newRow("moved into the Trash, sync off") << u"trash"_qs << false << u"none"_qs << u"missing"_qs;
    QTest::newRow("trashed from a drive now unplugged") << u"trash"_qs << true << u"unplugged"_qs << u"missing"_qs;
    QTest::newRow("trashed from a plugged drive") << u"trash"_qs << true << u"plugged"_qs << u"removed"_qs;
}

// Two saved files, the app closed, the files moved, the app started again.
// Only a file known to be in a Trash is deleted; one that cannot be found is missing.
void tst_FinderSync::onlyATrashedFileIsDeletedAtLaunch()
{
    QFETCH(QString, fate);
    QFETCH(bool, sync);
    QFETCH(QString, drive);
    QFETCH(QString, outcome);
    SavedFiles files;
    // A drive stands for any volume that comes and goes: here a share listed as mounted, or not.
    const QString folder = drive == u"none"_qs ? u"Shots"_qs : u"Drive/Shots"_qs;
    files.mounts->snapshot.configured << MountTable::Mount{home() + u"/Drive"_qs, u"nfs"_qs};
    if (drive == u"plugged"_qs)
        files.mounts->mount(home() + u"/Drive"_qs, u"nfs"_qs);
    const QList<ScreenshotRecord> records{files.saved(1, u"Report"_qs, folder), files.saved(2, u"Notes"_qs, folder)};

    QStringList movedTo;
    for (const ScreenshotRecord &record : records) {
        const QString path = record.exportInfo->filePath;
        const QString name = QFileInfo(path).fileName();
        if (fate == u"far"_qs)
            movedTo << files.farAway.path() + u"/elsewhere/"_qs + name;
        else if (fate == u"disk"_qs)
            movedTo << disk().path() + u"/elsewhere/2026/"_qs + name;
        if (!movedTo.isEmpty())
            QVERIFY(move(path, movedTo.last()));
        else if (fate == u"trash"_qs)
            SystemTrasher().trash(path);
        else
            QVERIFY(QFile::remove(path));
    }
    LibraryModel &model = files.launch(records, sync);
    files.settleWithBatches();

    if (outcome == u"removed"_qs) {
        QVERIFY(model.records().isEmpty());
        QCOMPARE(model.lastRemoval()->reason, LibraryModel::RemovalReason::deletedInFinder);
        QCOMPARE(model.lastRemoval()->count(), 2);
        QVERIFY(test::run(model.undoLastRemoval()));
        // Kept as the user asked, and listed as missing: the Trash is no reason to remove them again.
        model.reconcileWithFinder(); // as when the library window comes to the front
        files.settleWithBatches();
        QCOMPARE(test::recordIDs(model.records()), test::recordIDs(records));
        QCOMPARE(model.missingExports(), (QSet<QUuid>{records[0].id, records[1].id}));
        QVERIFY(!model.lastRemoval());
        return;
    }
    // Nothing lost: names, notes and where they were saved stay.
    QVERIFY(!model.lastRemoval());
    QCOMPARE(test::recordIDs(model.records()), test::recordIDs(records));
    for (qsizetype i = 0; i < records.size(); ++i) {
        const ScreenshotRecord now = *model.record(records[i].id);
        QCOMPARE(now.name, records[i].name);
        QCOMPARE(now.exportInfo->filePath, outcome == u"followed"_qs ? movedTo[i] : records[i].exportInfo->filePath);
    }
    const QSet<QUuid> missing = outcome == u"missing"_qs ? QSet<QUuid>{records[0].id, records[1].id} : QSet<QUuid>();
    QCOMPARE(model.missingExports(), missing);
    QVERIFY(files.removal.trash->trashed.isEmpty());
}

void tst_FinderSync::aMovedFileIsFollowedNeverTakenForDeleted_data()
{
    QTest::addColumn<QString>("destination"); // relative to the home folder; empty: deleted; "far": away
    QTest::addColumn<bool>("removed");
    QTest::addColumn<bool>("followed"); // the record points at the destination
    // gone for good: sync removes the record
    QTest::newRow("moved into the Trash") << u".local/share/Trash/files/Report.png"_qs << true << false;
    QTest::newRow("moved away, then trashed, the Trash's first file") << u"trash"_qs << true << false;
    // moved: followed, never removed
    QTest::newRow("renamed in place") << u"Pictures/Shots/Final.png"_qs << false << true;
    QTest::newRow("moved to another saved folder") << u"Pictures/Other/Report.png"_qs << false << true;
    QTest::newRow("moved away, and found") << u"Documents/Work/2026/Report.png"_qs << false << true;
    QTest::newRow("moved outside the home folder, and found") << u"../srv/Report.png"_qs << false << true;
    QTest::newRow("moved away, not found") << u"far"_qs << false << false;
    // gone without a word of where: missing, never removed
    QTest::newRow("deleted") << QString() << false << false;
}

// Real folders and a real watcher (inotify) while the app runs; only the
// batching latency runs on the virtual clock.
void tst_FinderSync::aMovedFileIsFollowedNeverTakenForDeleted()
{
    QFETCH(QString, destination);
    QFETCH(bool, removed);
    QFETCH(bool, followed);
    SavedFiles files;
    const ScreenshotRecord report = files.saved(1, u"Report"_qs, u"Pictures/Shots"_qs);
    const ScreenshotRecord notes = files.saved(2, u"Notes"_qs, u"Pictures/Other"_qs);
    if (destination == u"trash"_qs)
        QVERIFY(QDir(homeTrash()).removeRecursively()); // made by the first file that goes there
    LibraryModel &model = files.launch({report, notes});
    files.settle();

    const QString target = destination == u"far"_qs || destination == u"trash"_qs
        ? files.farAway.path() + u"/Report.png"_qs
        : QDir::cleanPath(home() + u'/' + destination);
    if (destination.isEmpty())
        QVERIFY(QFile::remove(report.exportInfo->filePath));
    else if (destination == u"trash"_qs) {
        // Missing and looked for in vain first; the Trash is seen to change only if it is watched.
        QVERIFY(move(report.exportInfo->filePath, target));
        files.settleWithBatches();
        QVERIFY(model.missingExports().contains(report.id));
        SystemTrasher().trash(target);
    } else
        QVERIFY(move(report.exportInfo->filePath, target));
    files.settleWithBatches();

    QCOMPARE(!model.record(report.id), removed);
    QVERIFY(model.record(notes.id));
    if (removed) {
        QCOMPARE(model.lastRemoval()->reason, LibraryModel::RemovalReason::deletedInFinder);
        return;
    }
    QVERIFY(!model.lastRemoval());
    const ExportInfo now = *model.record(report.id)->exportInfo;
    QCOMPARE(now.filePath, followed ? target : report.exportInfo->filePath);
    QCOMPARE(model.missingExports().contains(report.id), !followed);
    if (followed) {
        QCOMPARE(now.folderPath, QFileInfo(target).path());
        QCOMPARE(now.savedAt, report.exportInfo->savedAt);
        QCOMPARE(files.removal.library.open().record(report.id)->exportInfo->filePath, target); // recorded
    }
}

void tst_FinderSync::severalFilesMovedAwayAtOnceStayMissing_data()
{
    QTest::addColumn<bool>("firstToldAlone");
    // What one `mv` of three files does when the watcher wakes between its
    // renames: the first move comes in a batch of its own, the others in the next.
    QTest::newRow("the first move told alone") << true;
    QTest::newRow("all told together") << false;
}

// Six saved files; three moved by one command to a place no search reaches.
void tst_FinderSync::severalFilesMovedAwayAtOnceStayMissing()
{
    QFETCH(bool, firstToldAlone);
    SavedFiles files;
    QList<ScreenshotRecord> records;
    for (int n = 1; n <= 6; ++n)
        records << files.saved(n, n == 1 ? u"Kept"_qs : u"Kept (%1)"_qs.arg(n));
    LibraryModel &model = files.launch(records);
    files.settle();
    const QString elsewhere = files.farAway.path() + u"/elsewhere"_qs;
    QVERIFY(QDir().mkpath(elsewhere));
    QStringList moved;
    for (int n = 2; n <= 4; ++n)
        moved << records[n - 1].exportInfo->filePath;
    VirtualClock &clock = files.removal.library.clock;

    if (firstToldAlone) {
        QVERIFY(QFile::rename(moved[0], elsewhere + u"/Kept (2).png"_qs));
        QTRY_COMPARE(clock.pendingCount(), std::size_t(1)); // the watcher read it; its batch is on the way
        QCOMPARE(QProcess::execute(u"mv"_qs, {moved[1], moved[2], elsewhere}), 0);
    } else {
        QCOMPARE(QProcess::execute(u"mv"_qs, {moved[0], moved[1], moved[2], elsewhere}), 0);
    }
    clock.runDue(); // the first batch, and what its reconciliation starts
    files.settle();
    QVERIFY(!model.lastRemoval());
    files.settleWithBatches();

    QVERIFY(!model.lastRemoval());
    QCOMPARE(model.records().size(), 6);
    QCOMPARE(model.missingExports(), (QSet<QUuid>{records[1].id, records[2].id, records[3].id}));
    // Past any undo window: nothing was removed behind the user's back.
    clock.advance(LibraryModel::undoWindow);
    files.settle();
    QCOMPARE(files.removal.library.open().records().size(), 6);
}

void tst_FinderSync::filesAreLookedAtOffTheGuiThreadAndDecidedAsTheyAreThen_data()
{
    QTest::addColumn<bool>("trashed"); // else renamed in its folder
    QTest::addColumn<bool>("afterTheLook"); // else before it, while the look waits for a thread
    QTest::newRow("trashed before the look") << true << false;
    QTest::newRow("trashed after the look") << true << true;
    QTest::newRow("renamed before the look") << false << false;
    QTest::newRow("renamed after the look") << false << true;
}

void tst_FinderSync::filesAreLookedAtOffTheGuiThreadAndDecidedAsTheyAreThen()
{
    QFETCH(bool, trashed);
    QFETCH(bool, afterTheLook);
    SavedFiles files;
    const QList<ScreenshotRecord> records{files.saved(1, u"Kept"_qs), files.saved(2, u"Other"_qs)};
    LibraryModel &model = files.launch(records);
    files.settle();
    QVERIFY(model.missingExports().isEmpty());
    const QString path = records[0].exportInfo->filePath;
    const QString renamed = QFileInfo(path).path() + u"/Renamed.png"_qs;
    // Made while the GUI thread reads no inotify event: only the decision's own look at the watcher hears it.
    const auto change = [&] {
        if (!trashed)
            return QFile::rename(path, renamed);
        SystemTrasher().trash(path);
        return true;
    };

    test::HeldPool held(WorkPools::userInitiated());
    if (!afterTheLook)
        QVERIFY(change());
    model.reconcileWithFinder();
    // Nothing was looked at on the GUI thread: the result comes later.
    QVERIFY(model.missingExports().isEmpty());
    QCOMPARE(model.records().size(), 2);
    held.release(); // the look is made; its result waits for the event loop
    if (afterTheLook)
        QVERIFY(change());
    files.settle();

    QCOMPARE(model.missingExports(), QSet<QUuid>());
    if (trashed) {
        QCOMPARE(test::recordIDs(model.records()), QList<QUuid>{records[1].id});
        QCOMPARE(model.lastRemoval()->reason, LibraryModel::RemovalReason::deletedInFinder);
    } else {
        QVERIFY(!model.lastRemoval());
        QCOMPARE(model.record(records[0].id)->exportInfo->filePath, renamed);
    }
}

int main(int argc, char **argv)
{
    if (!disk().isValid()) {
        std::fputs("no temporary folder\n", stderr);
        return 1;
    }
    qputenv("HOME", QFile::encodeName(home()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home() + u"/.local/share"_qs));
    QCoreApplication application(argc, argv);
    tst_FinderSync test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_findersync.moc"
