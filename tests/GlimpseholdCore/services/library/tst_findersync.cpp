#include "FakeMountTable.h"
#include "RemovalFixture.h"
#include "TestSupport.h"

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
    QCOMPARE(model.reconcileWithFinder(), expected);
    QCOMPARE(model.records().isEmpty(), removed);
    QCOMPARE(model.missingExports(), removed ? QSet<QUuid>{} : QSet<QUuid>{record.id});
}

QTEST_GUILESS_MAIN(tst_FinderSync)
#include "tst_findersync.moc"
