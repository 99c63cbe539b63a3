#include "FakeMountTable.h"
#include "RemovalFixture.h"
#include "TestMain.h"
#include "TestSupport.h"

#include "platform/FolderWatcher.h"
#include "services/app/Detached.h"

#include <QTest>

using namespace glimpsehold;
using test::at;
using test::LibraryFixture;
using test::RemovalLibrary;

class tst_FinderSync : public QObject {
    Q_OBJECT
private slots:
    void deletionInTheFileManagerRemovesTheRecordWithinASecond_data();
    void deletionInTheFileManagerRemovesTheRecordWithinASecond();
    void reconciliationRemovesOnlyWhatWasReallyDeleted_data();
    void reconciliationRemovesOnlyWhatWasReallyDeleted();
    void aMovedFileIsFollowedNeverTakenForDeleted_data();
    void aMovedFileIsFollowedNeverTakenForDeleted();
};

void tst_FinderSync::deletionInTheFileManagerRemovesTheRecordWithinASecond_data()
{
    QTest::addColumn<bool>("wholeFolder");
    QTest::newRow("saved file deleted") << false;
    QTest::newRow("its folder deleted") << true;
}

// Real folders and a real watcher; only the batching latency runs on the virtual clock.
void tst_FinderSync::deletionInTheFileManagerRemovesTheRecordWithinASecond()
{
    QFETCH(bool, wholeFolder);
    RemovalLibrary removal;
    const ScreenshotRecord gone = removal.savedRecord(1, u"Report"_qs, removal.folder(u"Pictures/Shots"_qs));
    const ScreenshotRecord kept = removal.savedRecord(2, u"Notes"_qs, removal.folder(u"Pictures/Other"_qs));
    LibraryModel &model = removal.open({gone, kept});
    model.setSyncsDeletionsWithFinder(true);
    model.startWatchingFinder();

    if (wholeFolder)
        QVERIFY(QDir(gone.exportInfo->folderPath).removeRecursively());
    else
        QVERIFY(QFile::remove(gone.exportInfo->filePath));
    const auto removed = [&] {
        removal.library.clock.runDue();
        return !model.record(gone.id);
    };
    QTRY_VERIFY_WITH_TIMEOUT(removed(), 1000);

    QCOMPARE(model.records(), QList<ScreenshotRecord>{kept});
    QCOMPARE(model.lastRemoval()->reason, LibraryModel::RemovalReason::deletedInFinder);
    QVERIFY(model.lastRemoval()->trashedSavedFiles.isEmpty());
    QVERIFY(removal.trash->trashed.isEmpty());
    test::run(model.undoLastRemoval());
    QVERIFY(model.record(gone.id));
    QVERIFY(QFile::exists(removal.original(gone)));
}

void tst_FinderSync::reconciliationRemovesOnlyWhatWasReallyDeleted_data()
{
    QTest::addColumn<bool>("sync");
    QTest::addColumn<QString>("folder"); // relative: in the test's folder
    QTest::addColumn<bool>("driveMounted");
    QTest::addColumn<bool>("removed");

    QTest::newRow("deleted") << true << u"Shots"_qs << false << true;
    QTest::newRow("sync off") << false << u"Shots"_qs << false << false;
    QTest::newRow("drive unplugged") << true << u"/mnt/GlimpseholdTestDrive/Shots"_qs << false << false;
    QTest::newRow("drive plugged in") << true << u"/mnt/GlimpseholdTestDrive/Shots"_qs << true << true;
}

void tst_FinderSync::reconciliationRemovesOnlyWhatWasReallyDeleted()
{
    QFETCH(bool, sync);
    QFETCH(QString, folder);
    QFETCH(bool, driveMounted);
    QFETCH(bool, removed);

    RemovalLibrary removal;
    // Its saved file is missing: nothing is ever written under /mnt.
    const QString folderPath = folder.startsWith(u'/') ? folder : removal.folder(folder);
    const ScreenshotRecord record = LibraryFixture::saved(
        LibraryFixture::capture(LibraryFixture::uuid(1), at(9, 0), 1, u"Report"_qs), folderPath + u"/Report.png"_qs);
    PreferenceStore(removal.library.defaults).setValue(Preferences::syncDeletionsWithFinder, sync);
    LibraryModel &model = removal.open({record});
    auto mounts = std::make_shared<test::FakeMountTable>();
    if (driveMounted)
        mounts->mount(u"/mnt/GlimpseholdTestDrive"_qs);
    model.setMountTable(mounts);

    const QList<QUuid> expected = removed ? QList<QUuid>{record.id} : QList<QUuid>{};
    QCOMPARE(test::run(model.reconcileWithFinder()), expected);
    QCOMPARE(model.records().isEmpty(), removed);
    QCOMPARE(model.missingExports(), removed ? QSet<QUuid>{} : QSet<QUuid>{record.id});
}

void tst_FinderSync::aMovedFileIsFollowedNeverTakenForDeleted_data()
{
    QTest::addColumn<QString>("destination"); // relative to the home folder; empty: deleted
    QTest::addColumn<bool>("removed");
    QTest::addColumn<bool>("followed"); // the record points at the destination
    // gone for good: sync removes the record
    QTest::newRow("deleted") << QString() << true << false;
    QTest::newRow("moved into the Trash") << u".local/share/Trash/files/Report.png"_qs << true << false;
    // moved: followed, never removed
    QTest::newRow("renamed in place") << u"Pictures/Shots/Final.png"_qs << false << true;
    QTest::newRow("moved to another saved folder") << u"Pictures/Other/Report.png"_qs << false << true;
    QTest::newRow("moved away, and found") << u"Documents/Work/2026/Report.png"_qs << false << true;
    QTest::newRow("moved away, not found") << u"../Elsewhere/Report.png"_qs << false << false;
}

// Real folders and a real watcher (inotify); only the batching latency runs
// on the virtual clock. The home folder and its Trash are the test's own.
void tst_FinderSync::aMovedFileIsFollowedNeverTakenForDeleted()
{
    QFETCH(QString, destination);
    QFETCH(bool, removed);
    QFETCH(bool, followed);
    RemovalLibrary removal;
    const QString home = removal.folder(u"home"_qs);
    qputenv("HOME", QFile::encodeName(home));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home + u"/.local/share"_qs));
    QVERIFY(QDir().mkpath(home + u"/.local/share/Trash/files"_qs));
    const ScreenshotRecord report = removal.savedRecord(1, u"Report"_qs, home + u"/Pictures/Shots"_qs);
    const ScreenshotRecord notes = removal.savedRecord(2, u"Notes"_qs, home + u"/Pictures/Other"_qs);
    LibraryModel &model = removal.open({report, notes});
    model.setSyncsDeletionsWithFinder(true);
    model.startWatchingFinder();

    const QString target = QDir::cleanPath(home + u'/' + destination);
    if (destination.isEmpty()) {
        QVERIFY(QFile::remove(report.exportInfo->filePath));
    } else {
        QVERIFY(QDir().mkpath(QFileInfo(target).path()));
        QVERIFY(QFile::rename(report.exportInfo->filePath, target));
    }
    // Until the watcher's batch, and any search it starts, are through.
    const auto settled = [&] {
        removal.library.clock.advance(FolderWatcher::latency);
        WorkPools::userInitiated()->waitForDone();
        const std::optional<ScreenshotRecord> now = model.record(report.id);
        return !now || now->exportInfo->filePath != report.exportInfo->filePath;
    };
    if (removed || followed)
        QTRY_VERIFY_WITH_TIMEOUT(settled(), 5000);
    else
        QTRY_VERIFY_WITH_TIMEOUT((settled(), model.missingExports().contains(report.id)), 5000);
    for (int round = 0; round < 10; ++round) { // what a search decides comes after it
        QCoreApplication::processEvents();
        WorkPools::userInitiated()->waitForDone();
    }

    QCOMPARE(!model.record(report.id), removed);
    QVERIFY(model.record(notes.id));
    if (removed) {
        QCOMPARE(model.lastRemoval()->reason, LibraryModel::RemovalReason::deletedInFinder);
        return;
    }
    const ExportInfo now = *model.record(report.id)->exportInfo;
    QCOMPARE(now.filePath, followed ? target : report.exportInfo->filePath);
    QCOMPARE(model.missingExports().contains(report.id), !followed);
    if (followed) {
        QCOMPARE(now.folderPath, QFileInfo(target).path());
        QCOMPARE(now.savedAt, report.exportInfo->savedAt);
        QCOMPARE(removal.library.open().record(report.id)->exportInfo->filePath, target); // recorded
    }
}

GLIMPSEHOLD_TEST_GUILESS_MAIN(tst_FinderSync)
#include "tst_findersync.moc"
