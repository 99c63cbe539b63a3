/*
 * Drives a library model through the removal of records and checks the result on disk, in memory
 * and in a recording Trash. A removal moves the library copies into a staging folder per record
 * id, sends saved files to the Trash when sync asks for it, and then writes the document. Until
 * the undo window ends the batch can be put back; afterwards, on quit or at the next launch, the
 * staged copies go to the Trash. Time comes from a virtual clock, so a window ends only when a
 * test advances it or quits the application. Coroutine results are fetched with test::run(), which
 * also passes on the errors they throw.
 */
#include "RemovalFixture.h"
#include "TestMain.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <thread>

using namespace glimpsehold;
using test::at;
using test::LibraryFixture;
using test::readFile;
using test::RemovalLibrary;
using Reason = LibraryModel::RemovalReason;

// Needed before the enum can be a column of a test table and be read with QFETCH. With the element
// type known, Qt handles QList<Reason> by itself.
Q_DECLARE_METATYPE(LibraryModel::RemovalReason)

namespace {

/// Two saved records removed while sync is on: both saved files went to the Trash.
struct TwoSavedRecordsRemoved {
    // Must stay the first member: members are initialised in declaration order, and the records
    // and the model below are all made from it.
    RemovalLibrary removal;
    ScreenshotRecord first = removal.savedRecord(1, u"Report"_qs);
    ScreenshotRecord second = removal.savedRecord(2, u"Notes"_qs);
    // A reference into the library held by `removal`, so it is usable only as long as this struct
    // lives.
    LibraryModel &model = removal.open({first, second});

    TwoSavedRecordsRemoved()
    {
        // Has to come before the removal. With sync off the same removal would leave both saved
        // files where they are.
        model.setSyncsDeletionsWithFinder(true);
        test::run(model.moveToTrash({first.id, second.id}, Reason::user));
    }
};

/// The library document's next write, just before the written file takes the
/// document's name: failed, or held on its thread until the test lets it go.
class DocumentWrites final : public FileCalls {
public:
    // Each flag works once: the test sets it, and the writing thread reads and clears it in one
    // exchange. A later write, such as one made to roll back, goes through normally.
    std::atomic<bool> failNext = false;
    std::atomic<bool> holdNext = false;
    // Both semaphores start at zero. `held` tells the test that the writer has arrived, `letGo`
    // lets the writer go on, so each held write needs exactly one release of `letGo`.
    QSemaphore held;
    QSemaphore letGo;

    int rename(const QByteArray &from, const QByteArray &to) override
    {
        // Failure is checked first, so with both flags set this call fails and the hold stays
        // armed for the next one. Errors are returned as negative errno values, and nothing has
        // been renamed by then.
        if (failNext.exchange(false))
            return -EIO;
        if (holdNext.exchange(false)) {
            // Reporting comes before waiting. The other way round the writer would block while the
            // test still waited to hear of it.
            held.release();
            letGo.acquire();
        }
        return FileCalls::rename(from, to);
    }
};

} // namespace

// Each test builds its own library, so the tests share no state and can run alone or in any order.
// A slot ending in `_data` supplies the rows for the test of the same name.
class tst_LibraryRemoval : public QObject {
    Q_OBJECT
private slots:
    void copiesAreStagedUnderReadableNames_data();
    void copiesAreStagedUnderReadableNames();
    void undoPutsEverythingBack();
    void idsNotInTheLibraryAreIgnored();
    void savedFileFollowsSyncAndReason_data();
    void savedFileFollowsSyncAndReason();
    void onlyTheSavedFileItselfGoesToTheTrash_data();
    void onlyTheSavedFileItselfGoesToTheTrash();
    void savedFileThatCannotBeTrashedKeepsItsRecord();
    void copyThatCannotBeStagedKeepsItsRecord();
    void failedDocumentWriteRollsBack();
    void removalsWhileOneCanBeUndoneJoinIt_data();
    void removalsWhileOneCanBeUndoneJoinIt();
    void undoAfterTheWindowDoesNothing();
    void changesMadeWhileARemovalIsWrittenAreKept();
    void undoWritesTrashedSavedFilesAgain();
    void watcherBatchDuringUndoRemovesNothing();
    void quitEndsTheWindow();
    void launchFinishesInterruptedRemovals();
    void launchNeverFollowsALinkInTrashing();
    void readOnlyLibraryRemovesAndRecoversNothing();
};

void tst_LibraryRemoval::copiesAreStagedUnderReadableNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("storedFilename");
    QTest::addColumn<QString>("staged");

    // With no name, the staged file is named after the creation time and not after the stored
    // file, whose name is only an id.
    QTest::newRow("unnamed capture") << QString() << u"6A2B1C3D-0000-4000-8000-000000000001.png"_qs
                                     << u"Screenshot 2024-03-07 at 09.05.02.png"_qs;
    // The typed name already ends in the stored file's extension, so the result is "Report.png"
    // and not "Report.png.png".
    QTest::newRow("typed extension kept once") << u"Report.png"_qs << u"A.png"_qs << u"Report.png"_qs;
    // The extension comes from the stored file: "Holiday" with "IMG_1.jpg" gives "Holiday.jpg".
    QTest::newRow("imported JPEG keeps its extension") << u"Holiday"_qs << u"IMG_1.jpg"_qs << u"Holiday.jpg"_qs;
    // A stored file with no extension to take over falls back to ".png".
    QTest::newRow("library file without extension") << u"Plain"_qs << u"plain"_qs << u"Plain.png"_qs;
}

void tst_LibraryRemoval::copiesAreStagedUnderReadableNames()
{
    QFETCH(QString, name);
    QFETCH(QString, storedFilename);
    QFETCH(QString, staged);

    RemovalLibrary removal;
    // 09:05:02 on the local clock, as the default name reads it.
    const QDateTime createdAt = QDateTime(QDate(2024, 3, 7), QTime(9, 5, 2), Qt::LocalTime).toUTC();
    ScreenshotRecord record = LibraryFixture::capture(LibraryFixture::uuid(1), createdAt, 1, name);
    // Changed before the library is opened, so that the model loads the record with the stored
    // name under test.
    record.storedFilename = storedFilename;
    LibraryModel &model = removal.open({record});
    // Read now, because the removal takes the file away from this path. The bytes are compared
    // with the staged copy below.
    const QByteArray image = readFile(removal.original(record));

    const LibraryModel::TrashOutcome outcome = test::run(model.moveToTrash({record.id}, Reason::user));
    // The outcome holds the removed ids, then the failure messages. Comparing the whole value also
    // proves that there were no failures.
    QCOMPARE(outcome, (LibraryModel::TrashOutcome{{record.id}, {}}));
    // The whole listing is compared, so a second file left in the folder would fail the test too.
    QCOMPARE(QDir(removal.stagingFolder(record.id)).entryList(QDir::Files), QStringList{staged});
    QCOMPARE(readFile(removal.stagingFolder(record.id) + u'/' + staged), image);
    QVERIFY(!QFile::exists(removal.original(record)));
}

// Follows three orders through one removal and its undo: the order in the document, the order the
// caller gave, and the order after the records return.
void tst_LibraryRemoval::undoPutsEverythingBack()
{
    RemovalLibrary removal;
    const ScreenshotRecord kept = LibraryFixture::capture(LibraryFixture::uuid(1), at(9, 0), 1, u"Kept"_qs);
    const ScreenshotRecord first = LibraryFixture::capture(LibraryFixture::uuid(2), at(9, 1), 2, u"Report"_qs);
    const ScreenshotRecord second = LibraryFixture::capture(LibraryFixture::uuid(3), at(9, 2), 3, u"Report"_qs);
    const ScreenshotRecord copyless = LibraryFixture::capture(LibraryFixture::uuid(4), at(9, 3), 4, u"Gone"_qs);
    LibraryModel &model = removal.open({first, kept, second, copyless});
    // A record whose library copy is already missing can still be removed and undone. It just has
    // nothing to stage, so it gets no staging folder.
    QFile::remove(removal.original(copyless));
    // Both signals write to the same list, so it holds the ids of the latest one. It is cleared
    // before the undo so that the removal's ids can't pass for the undo's.
    QList<QUuid> told;
    QObject::connect(&model, &LibraryModel::recordsRemoved, &model, [&](const QList<QUuid> &removed) { told = removed; });
    QObject::connect(&model, &LibraryModel::recordsAdded, &model, [&](const QList<QUuid> &added) { told = added; });

    const QList<QUuid> order = {second.id, copyless.id, first.id};
    QCOMPARE(test::run(model.moveToTrash(order, Reason::user)).removed, order);
    QCOMPARE(told, (QList<QUuid>{first.id, second.id, copyless.id})); // as the document held them
    QCOMPARE(test::recordIDs(model.records()), QList<QUuid>{kept.id});
    // The batch keeps the caller's order, while the signal above reported the document's order.
    QCOMPARE(model.lastRemoval()->records, (QList<ScreenshotRecord>{second, copyless, first}));
    QCOMPARE(model.lastRemoval()->reason, Reason::user);
    // Equal names, each in the folder of its own id.
    QVERIFY(QFile::exists(removal.stagingFolder(first.id) + u"/Report.png"_qs));
    QVERIFY(QFile::exists(removal.stagingFolder(second.id) + u"/Report.png"_qs));
    QVERIFY(!QFile::exists(removal.stagingFolder(copyless.id)));
    QVERIFY(removal.trash->trashed.isEmpty());

    told.clear();
    test::run(model.undoLastRemoval());
    // Returned records go to the end in the batch's order and not to their old places: `first`
    // began before `kept` and now comes last.
    QCOMPARE(test::recordIDs(model.records()), (QList<QUuid>{kept.id, second.id, copyless.id, first.id}));
    QCOMPARE(told, order);
    QVERIFY(!model.lastRemoval());
    QVERIFY(QFile::exists(removal.original(first)));
    QVERIFY(QFile::exists(removal.original(second)));
    QVERIFY(!QFile::exists(removal.trashing()));
    // Undo brings back the record but can't bring back a copy that was missing before, so it is
    // still reported as missing.
    QCOMPARE(model.missingOriginals(), QSet<QUuid>{copyless.id});

    // The window of the undone batch finds nothing to end.
    removal.library.clock.advance(LibraryModel::undoWindow);
    QVERIFY(removal.trash->trashed.isEmpty());
    // Opening the library again reads the document from disk, which shows that the undo was
    // written there in the same order.
    removal.library.open();
    QCOMPARE(test::recordIDs(removal.library.model->records()), (QList<QUuid>{kept.id, second.id, copyless.id, first.id}));
}

void tst_LibraryRemoval::idsNotInTheLibraryAreIgnored()
{
    RemovalLibrary removal;
    const ScreenshotRecord record = LibraryFixture::capture(LibraryFixture::uuid(1), at(9, 0), 1, u"Shot"_qs);
    LibraryModel &model = removal.open({record});
    const QUuid stranger = LibraryFixture::uuid(99);

    // The unknown id is dropped silently: it appears neither among the removed ids nor as a
    // failure.
    QCOMPARE(test::run(model.moveToTrash({stranger, record.id}, Reason::user)),
             (LibraryModel::TrashOutcome{{record.id}, {}}));
    // Created after the first removal, so it counts only what the removal of the unknown id emits,
    // which must be nothing.
    QSignalSpy lastRemoval(&model, &LibraryModel::lastRemovalChanged);
    QCOMPARE(test::run(model.moveToTrash({stranger}, Reason::user)), LibraryModel::TrashOutcome{});
    // A removal of nothing takes nothing from the one that can be undone.
    QCOMPARE(test::recordIDs(model.lastRemoval()->records), QList<QUuid>{record.id});
    QCOMPARE(lastRemoval.count(), 0);
    QVERIFY(test::run(model.undoLastRemoval()));
    QCOMPARE(model.records(), QList<ScreenshotRecord>{record});
    QVERIFY(removal.trash->trashed.isEmpty());
}

// The saved file goes to the Trash only when sync is on, the user asked for the removal and the
// file is still there. Each of the last three rows breaks one of these conditions.
void tst_LibraryRemoval::savedFileFollowsSyncAndReason_data()
{
    QTest::addColumn<bool>("sync");
    QTest::addColumn<LibraryModel::RemovalReason>("reason");
    QTest::addColumn<bool>("savedFileGone");
    QTest::addColumn<bool>("trashesSavedFile");

    QTest::newRow("user, sync on") << true << Reason::user << false << true;
    QTest::newRow("user, sync off") << false << Reason::user << false << false;
    // The file is left on disk here on purpose: with this reason the model must not trash a saved
    // file even if it finds one.
    QTest::newRow("deleted in file manager") << true << Reason::deletedInFinder << false << false;
    QTest::newRow("saved file already gone") << true << Reason::user << true << false;
}

void tst_LibraryRemoval::savedFileFollowsSyncAndReason()
{
    QFETCH(bool, sync);
    QFETCH(LibraryModel::RemovalReason, reason);
    QFETCH(bool, savedFileGone);
    QFETCH(bool, trashesSavedFile);

    RemovalLibrary removal;
    const ScreenshotRecord saved = removal.savedRecord(1, u"Report"_qs);
    // Removed along with the saved record to show that a record without a saved file adds nothing
    // to `trashedSavedFiles`.
    const ScreenshotRecord inbox = LibraryFixture::capture(LibraryFixture::uuid(2), at(9, 2), 2);
    LibraryModel &model = removal.open({saved, inbox});
    model.setSyncsDeletionsWithFinder(sync);
    const QString savedFile = saved.exportInfo->filePath;
    if (savedFileGone)
        QFile::remove(savedFile);

    QCOMPARE(test::run(model.moveToTrash({saved.id, inbox.id}, reason)).removed, (QList<QUuid>{saved.id, inbox.id}));
    QCOMPARE(model.lastRemoval()->trashedSavedFiles,
             trashesSavedFile ? QList<QUuid>{saved.id} : QList<QUuid>{});
    // Only the saved file is in the Trash at this point. The library copies are still staged and
    // would follow when the window ends.
    QCOMPARE(removal.trash->trashed, trashesSavedFile ? QStringList{savedFile} : QStringList{});
    QCOMPARE(QFile::exists(savedFile), !savedFileGone && !trashesSavedFile);
}

// Covers both ways to recognise the saved file: through its bookmark, or by its bytes when there
// is none. Either way only a replaced file is spared.
void tst_LibraryRemoval::onlyTheSavedFileItselfGoesToTheTrash_data()
{
    QTest::addColumn<bool>("withBookmark");
    QTest::addColumn<bool>("replaced");

    QTest::newRow("bookmarked file still there") << true << false;
    QTest::newRow("bookmarked file replaced") << true << true;
    QTest::newRow("no bookmark, same bytes") << false << false;
    QTest::newRow("no bookmark, other bytes") << false << true;
}

void tst_LibraryRemoval::onlyTheSavedFileItselfGoesToTheTrash()
{
    QFETCH(bool, withBookmark);
    QFETCH(bool, replaced);

    RemovalLibrary removal;
    const ScreenshotRecord saved = removal.savedRecord(1, u"Report"_qs, {}, withBookmark);
    LibraryModel &model = removal.open({saved});
    model.setSyncsDeletionsWithFinder(true);
    const QString savedFile = saved.exportInfo->filePath;
    if (replaced) {
        // The user's own file now stands under that name.
        const QString other = savedFile + u".new.png"_qs;
        QVERIFY(LibraryFixture::writeImage(other, {7, 7}));
        // The POSIX call replaces an existing target, which QFile::rename() refuses to do. The
        // path stays the same while a different file now stands behind it.
        QVERIFY(::rename(QFile::encodeName(other).constData(), QFile::encodeName(savedFile).constData()) == 0);
    }
    const QByteArray before = readFile(savedFile);

    const LibraryModel::TrashOutcome outcome = test::run(model.moveToTrash({saved.id}, Reason::user));
    // A replaced file is no failure: the record is removed as usual, and the file is simply left
    // alone.
    QCOMPARE(outcome, (LibraryModel::TrashOutcome{{saved.id}, {}}));
    QCOMPARE(model.lastRemoval()->trashedSavedFiles, replaced ? QList<QUuid>{} : QList<QUuid>{saved.id});
    QCOMPARE(QFile::exists(savedFile), replaced);
    if (replaced)
        QCOMPARE(readFile(savedFile), before);
}

void tst_LibraryRemoval::savedFileThatCannotBeTrashedKeepsItsRecord()
{
    RemovalLibrary removal;
    const ScreenshotRecord stuck = removal.savedRecord(1, u"Stuck"_qs);
    const ScreenshotRecord other = removal.savedRecord(2, u"Other"_qs);
    LibraryModel &model = removal.open({stuck, other});
    model.setSyncsDeletionsWithFinder(true);
    // The Trash refuses this one path and gives the text as its reason. The expected failure
    // message ends with that same text.
    removal.trash->refusals.insert(stuck.exportInfo->filePath, u"Read-only file system"_qs);

    const LibraryModel::TrashOutcome outcome = test::run(model.moveToTrash({stuck.id, other.id}, Reason::user));
    // One refusal doesn't stop the batch. The other record is removed and can be undone on its
    // own.
    QCOMPARE(outcome.removed, QList<QUuid>{other.id});
    QCOMPARE(outcome.failures,
             QStringList{u"“Stuck.png” couldn’t be moved to the Trash. Read-only file system"_qs});
    QCOMPARE(test::recordIDs(model.records()), QList<QUuid>{stuck.id});
    QVERIFY(QFile::exists(removal.original(stuck)));
    QVERIFY(QFile::exists(stuck.exportInfo->filePath));
    // The refused record must keep its library copy in place, with no staged copy left over for a
    // later launch to deal with.
    QVERIFY(!QFile::exists(removal.stagingFolder(stuck.id)));
    QCOMPARE(model.lastRemoval()->records, QList<ScreenshotRecord>{other});
}

void tst_LibraryRemoval::copyThatCannotBeStagedKeepsItsRecord()
{
    RemovalLibrary removal;
    const ScreenshotRecord record = LibraryFixture::capture(LibraryFixture::uuid(1), at(9, 0), 1, u"Report"_qs);
    LibraryModel &model = removal.open({record});
    // A file standing where the staging folders must go.
    QVERIFY(LibraryFixture::writeFile(removal.trashing()));

    const LibraryModel::TrashOutcome outcome = test::run(model.moveToTrash({record.id}, Reason::user));
    QVERIFY(outcome.removed.isEmpty());
    QCOMPARE(outcome.failures.size(), 1);
    // Only the start is compared, since the rest is the reason given by the system. The message
    // names the record, "Report", whereas a refused saved file is named with its extension.
    QVERIFY2(outcome.failures.first().startsWith(u"“Report” couldn’t be moved to the Trash. "_qs),
             qPrintable(outcome.failures.first()));
    QCOMPARE(model.records(), QList<ScreenshotRecord>{record});
    QVERIFY(QFile::exists(removal.original(record)));
    // With nothing removed there is nothing to undo, so no empty batch may be offered.
    QVERIFY(!model.lastRemoval());
}

// The document write is the last step that can fail, after copies were staged and saved files
// trashed. All of that has to be reversed, and the batch from the earlier removal must survive.
void tst_LibraryRemoval::failedDocumentWriteRollsBack()
{
    DocumentWrites files; // outlives the model
    RemovalLibrary removal;
    const ScreenshotRecord earlier = LibraryFixture::capture(LibraryFixture::uuid(1), at(9, 0), 1, u"Earlier"_qs);
    const ScreenshotRecord report = removal.savedRecord(2, u"Report"_qs);
    const ScreenshotRecord notes = removal.savedRecord(3, u"Notes"_qs);
    LibraryModel &model = removal.open({earlier, report, notes});
    model.setSyncsDeletionsWithFinder(true);
    model.setFileCalls(files);
    test::run(model.moveToTrash({earlier.id}, Reason::user));
    const QList<ScreenshotRecord> before = model.records();
    // Armed only after the earlier removal has written its document, otherwise that one would take
    // the failure.
    files.failNext = true;

    // The error thrown in the coroutine comes out of test::run(). Reaching QFAIL would mean the
    // failed write was hidden from the caller.
    try {
        test::run(model.moveToTrash({report.id, notes.id}, Reason::user));
        QFAIL("the removal reported success without writing the document");
    } catch (const GlimpseholdError &error) {
        QCOMPARE(error.kind(), GlimpseholdError::Kind::saveFailed);
    }
    // A watcher batch while the saved files are written again leaves them alone.
    QCOMPARE(test::run(model.reconcileWithFinder()), QList<QUuid>{});
    QCOMPARE(test::recordIDs(model.records()), test::recordIDs(before));
    // The earlier removal can still be undone, as it was.
    QCOMPARE(test::recordIDs(model.lastRemoval()->records), QList<QUuid>{earlier.id});
    QVERIFY(QFile::exists(removal.original(report)));
    QVERIFY(QFile::exists(removal.original(notes)));
    // The saved files went to the Trash and are written again from the library copies.
    QCOMPARE(removal.trash->trashedNames(), (QStringList{u"Report.png"_qs, u"Notes.png"_qs}));
    // The saved files are written again after the error has already been reported, so these checks
    // keep the event loop running until the files appear.
    QTRY_VERIFY(QFile::exists(report.exportInfo->filePath) && QFile::exists(notes.exportInfo->filePath));
    // Once they are, only the earlier removal's copy is staged.
    QTRY_VERIFY(!QFile::exists(removal.stagingFolder(report.id)) && !QFile::exists(removal.stagingFolder(notes.id)));
    QVERIFY(QFile::exists(removal.stagingFolder(earlier.id)));
    QCOMPARE(readFile(notes.exportInfo->filePath), readFile(removal.original(notes)));
    QTRY_VERIFY(model.missingExports().isEmpty());
}

// Every row expects one joined batch that shows the reason of its first removal.
void tst_LibraryRemoval::removalsWhileOneCanBeUndoneJoinIt_data()
{
    QTest::addColumn<QList<Reason>>("reasons"); // of each removal, 0.5 s apart
    QTest::addColumn<Reason>("shown");
    QTest::addColumn<bool>("undone");
    // One `mv` of three saved files, heard in two batches of the watcher.
    QTest::newRow("deleted in the file manager, undone")
        << QList<Reason>{Reason::deletedInFinder, Reason::deletedInFinder} << Reason::deletedInFinder << true;
    QTest::newRow("deleted in the file manager, left")
        << QList<Reason>{Reason::deletedInFinder, Reason::deletedInFinder} << Reason::deletedInFinder << false;
    QTest::newRow("three removals by the user")
        << QList<Reason>{Reason::user, Reason::user, Reason::user} << Reason::user << true;
    // The batch stays the user's, even though its latest part came from the file manager.
    QTest::newRow("the user's, then the file manager's")
        << QList<Reason>{Reason::user, Reason::deletedInFinder} << Reason::user << true;
}

void tst_LibraryRemoval::removalsWhileOneCanBeUndoneJoinIt()
{
    using namespace std::chrono_literals;
    QFETCH(QList<Reason>, reasons);
    QFETCH(Reason, shown);
    QFETCH(bool, undone);
    RemovalLibrary removal;
    QList<ScreenshotRecord> records;
    for (int n = 1; n <= 4; ++n)
        records << LibraryFixture::capture(LibraryFixture::uuid(n), at(9, n), n, u"Shot %1"_qs.arg(n));
    LibraryModel &model = removal.open(records);
    VirtualClock &clock = removal.library.clock;

    // The first removal takes two records, each later one the next.
    QList<QUuid> removed;
    for (qsizetype i = 0; i < reasons.size(); ++i) {
        if (i > 0)
            clock.advance(500ms);
        // With three removals the ids are {1, 2}, {3} and {4}, which uses up all four records. A
        // row with more than three reasons would read past the end of the list.
        const QList<QUuid> ids = i == 0 ? QList{records[0].id, records[1].id} : QList{records[i + 1].id};
        test::run(model.moveToTrash(ids, reasons[i]));
        removed += ids;
    }
    QCOMPARE(test::recordIDs(model.lastRemoval()->records), removed);
    QCOMPARE(model.lastRemoval()->count(), removed.size());
    QCOMPARE(model.lastRemoval()->reason, shown);
    QVERIFY(removal.trash->trashed.isEmpty());

    // The first removal's window has ended; the joined batch has a window from the last removal.
    clock.advance(LibraryModel::undoWindow - 500ms * (reasons.size() - 1) + 1ms);
    // For three removals, at 0, 0.5 and 1 s, the clock now stands 1 ms past the end of the first
    // window. The batch lives until one second after that end, counted from the last removal.
    QCOMPARE(model.lastRemoval()->count(), removed.size());
    QVERIFY(removal.trash->trashed.isEmpty());
    if (undone) {
        QVERIFY(test::run(model.undoLastRemoval()));
        QCOMPARE(test::recordIDs(model.records()).size(), records.size());
        QVERIFY(!model.lastRemoval());
        for (const ScreenshotRecord &record : std::as_const(records))
            QVERIFY(QFile::exists(removal.original(record)));
        // Lets a full window pass after the undo, to show that no timer of the joined batch is
        // left to trash the restored copies.
        clock.advance(LibraryModel::undoWindow);
        QVERIFY(removal.trash->trashed.isEmpty());
        return;
    }
    // Adds back the time between the first and last removal. For three removals that is 1 s, which
    // puts the clock 1 ms past the end of the joined window.
    clock.advance(500ms * (reasons.size() - 1));
    QVERIFY(!model.lastRemoval());
    // The batch is gone as soon as the window ends, but its files are moved as separate file work,
    // which has to finish before the Trash is counted.
    model.waitForFileWork();
    // These records have no saved files, so each removed record puts exactly one file, its staged
    // copy, into the Trash.
    QCOMPARE(removal.trash->trashed.size(), removed.size());
    QVERIFY(!QFile::exists(removal.trashing()));
}

void tst_LibraryRemoval::changesMadeWhileARemovalIsWrittenAreKept()
{
    DocumentWrites files; // outlives the model
    RemovalLibrary removal;
    const ScreenshotRecord gone = LibraryFixture::capture(LibraryFixture::uuid(1), at(9, 0), 1, u"Gone"_qs);
    const ScreenshotRecord named = LibraryFixture::capture(LibraryFixture::uuid(2), at(9, 1), 2, QString());
    LibraryModel &model = removal.open({gone, named});
    model.setFileCalls(files);
    // The GUI thread runs on while the worker writes.
    const auto writeIsHeld = [&files] { return QTest::qWaitFor([&files] { return files.held.tryAcquire(); }); };
    // Must be called only while a write is held: it releases `letGo` once, and an unused release
    // would let the next held write straight through.
    const auto nameWhileHeld = [&](const QString &name) {
        // A change made now waits for that write and is made on top of it.
        std::thread letGo([&files] {
            QThread::msleep(50);
            files.letGo.release();
        });
        model.updateDraft(named.id, name, std::nullopt, LibraryModel::DraftDestination::unchanged());
        // A std::thread that is still joinable when destroyed ends the program, so it is joined
        // before the lambda returns.
        letGo.join();
    };

    files.holdNext = true;
    // A QCoro task starts running when it is called, so the write is already under way before the
    // result is awaited below.
    QCoro::Task<LibraryModel::TrashOutcome> removing = model.moveToTrash({gone.id}, Reason::user);
    QVERIFY(writeIsHeld());
    // The records in memory change only after the document is written, so while the write is held
    // the removed record is still listed.
    QCOMPARE(test::recordIDs(model.records()), (QList<QUuid>{gone.id, named.id}));
    nameWhileHeld(u"Draft"_qs);
    QCOMPARE(test::run(std::move(removing)).removed, QList<QUuid>{gone.id});
    QCOMPARE(test::recordIDs(model.records()), QList<QUuid>{named.id});
    // The removal must not put back the list it saw when it began, or the name given in the
    // meantime would be lost.
    QCOMPARE(model.record(named.id)->name, u"Draft"_qs);

    // The flag cleared itself during the removal, so it is set again to hold the undo's write.
    files.holdNext = true;
    QCoro::Task<bool> undoing = model.undoLastRemoval();
    QVERIFY(writeIsHeld());
    nameWhileHeld(u"Later"_qs);
    test::run(std::move(undoing));
    QCOMPARE(test::recordIDs(model.records()), (QList<QUuid>{named.id, gone.id}));
    QCOMPARE(model.record(named.id)->name, u"Later"_qs);
    QVERIFY(QFile::exists(removal.original(gone)));

    // The document holds both changes.
    const QList<ScreenshotRecord> inMemory = model.records();
    QCOMPARE(removal.library.open().records(), inMemory);
}

void tst_LibraryRemoval::undoAfterTheWindowDoesNothing()
{
    RemovalLibrary removal;
    const ScreenshotRecord record = LibraryFixture::capture(LibraryFixture::uuid(1), at(9, 0), 1, u"A"_qs);
    LibraryModel &model = removal.open({record});
    test::run(model.moveToTrash({record.id}, Reason::user));
    removal.library.clock.advance(LibraryModel::undoWindow);

    // A late undo returns false and throws nothing. The copy has left the staging folder by then,
    // so the record can't come back.
    QVERIFY(!test::run(model.undoLastRemoval()));
    QVERIFY(model.records().isEmpty());
    QVERIFY(!QFile::exists(removal.original(record)));
}

void tst_LibraryRemoval::undoWritesTrashedSavedFilesAgain()
{
    TwoSavedRecordsRemoved removed;
    // The names bind to the struct's members in declaration order. The reference matters: a copy
    // would have a library fixture of its own.
    auto &[removal, first, second, model] = removed;
    QCOMPARE(model.lastRemoval()->trashedSavedFiles, (QList<QUuid>{first.id, second.id}));
    // Meanwhile another file took one of the names.
    QVERIFY(LibraryFixture::writeFile(second.exportInfo->filePath, "the user's own"));

    test::run(model.undoLastRemoval());
    const QString shots = removal.folder(u"Shots"_qs);
    QCOMPARE(model.record(first.id)->exportInfo->filePath, shots + u"/Report.png"_qs);
    // The undo doesn't overwrite the file that took the name. It picks a free one and stores the
    // new path in the record, so the export doesn't count as missing.
    QCOMPARE(model.record(second.id)->exportInfo->filePath, shots + u"/Notes (2).png"_qs);
    QCOMPARE(readFile(shots + u"/Report.png"_qs), readFile(removal.original(first)));
    QCOMPARE(readFile(second.exportInfo->filePath), QByteArray("the user's own"));
    QVERIFY(model.missingExports().isEmpty());
}

// In the middle of an undo a record is back while its saved file is not. A watcher batch could
// take that for a deletion in the file manager and remove the record again.
void tst_LibraryRemoval::watcherBatchDuringUndoRemovesNothing()
{
    TwoSavedRecordsRemoved removed;
    // Named, not bound: the lambda below captures them (clang 14 cannot capture a binding).
    LibraryModel &model = removed.model;
    const ScreenshotRecord &first = removed.first;
    const ScreenshotRecord &second = removed.second;

    // A watcher batch on every turn of the event loop while the undo writes
    // the saved files (our own writes wake the watcher): the ones that matter
    // come after the records returned and before the second file is back.
    int batchesBetween = 0;
    QTimer batches;
    // An interval of zero fires whenever the event loop has handled its waiting events, so batches
    // fall between the steps of the undo.
    batches.setInterval(0);
    connect(&batches, &QTimer::timeout, this, [&] {
        if (model.record(first.id) && !QFile::exists(second.exportInfo->filePath))
            ++batchesBetween;
        // The returned task is not awaited. It runs on its own, interleaved with the undo as a
        // real watcher batch would be.
        model.reconcileWithFinder();
    });
    batches.start();
    test::run(model.undoLastRemoval());
    batches.stop();

    // Guards the test itself: if no batch fell into the gap, the checks below would pass without
    // having tried anything.
    QVERIFY(batchesBetween > 0);
    QCOMPARE(test::recordIDs(model.records()), (QList<QUuid>{first.id, second.id}));
    QVERIFY(!model.lastRemoval());
    QVERIFY(QFile::exists(first.exportInfo->filePath));
    QVERIFY(QFile::exists(second.exportInfo->filePath));
}

void tst_LibraryRemoval::quitEndsTheWindow()
{
    RemovalLibrary removal;
    const ScreenshotRecord record = LibraryFixture::capture(LibraryFixture::uuid(1), at(9, 0), 1, u"A"_qs);
    LibraryModel &model = removal.open({record});
    model.finalizePendingRemovalOnQuit(*QCoreApplication::instance());
    test::run(model.moveToTrash({record.id}, Reason::user));

    // quit() has no effect before the event loop runs, so it is queued as the first thing for
    // exec() to handle.
    QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
    QCoreApplication::exec();
    // The clock was never advanced, so only quitting can have ended the window. The staged copy
    // must be in the Trash by the time exec() returns.
    QVERIFY(!model.lastRemoval());
    QCOMPARE(removal.trash->trashedNames(), QStringList{u"A.png"_qs});
}

void tst_LibraryRemoval::launchFinishesInterruptedRemovals()
{
    RemovalLibrary removal;
    const ScreenshotRecord kept = LibraryFixture::capture(LibraryFixture::uuid(1), at(9, 0), 1, u"Kept"_qs);
    const ScreenshotRecord removedUpper = LibraryFixture::capture(LibraryFixture::uuid(2), at(9, 1), 2);
    const ScreenshotRecord removedLower = LibraryFixture::capture(LibraryFixture::uuid(3), at(9, 2), 3);
    // Only `kept` is in the document. At launch this decides what a staged copy means: a listed
    // record gets its copy back, while the copy of an unlisted id goes to the Trash.
    removal.library.seed({kept});
    // A crash between staging and the document write, and two during windows.
    const QString keptCopy = removal.stagingFolder(kept.id) + u"/Kept.png"_qs;
    QVERIFY(LibraryFixture::writeImage(keptCopy));
    QVERIFY(LibraryFixture::writeImage(removal.stagingFolder(removedUpper.id) + u"/Upper.png"_qs));
    // The folder name is in lower case here, and recovery must still read it as a record id.
    QVERIFY(LibraryFixture::writeImage(removal.trashing() + u'/' + LibraryFixture::idText(removedLower.id).toLower()
                                       + u"/Lower.png"_qs));
    // "Notes" is no record id, so this folder isn't the model's to clear and must outlast the
    // launch.
    QVERIFY(LibraryFixture::writeFile(removal.trashing() + u"/Notes/keep.txt"_qs));

    LibraryModel &model = removal.library.open();
    QCOMPARE(model.records(), QList<ScreenshotRecord>{kept});
    QVERIFY(QFile::exists(removal.original(kept)));
    QVERIFY(model.missingOriginals().isEmpty());
    QStringList trashed = removal.trash->trashedNames();
    // Recovery may meet the folders in any order, so the names are sorted before they are
    // compared.
    trashed.sort();
    QCOMPARE(trashed, (QStringList{u"Lower.png"_qs, u"Upper.png"_qs}));
    QCOMPARE(QDir(removal.trashing()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{u"Notes"_qs});
    QVERIFY(QFile::exists(removal.trashing() + u"/Notes/keep.txt"_qs));
}

// A link named like a record id, or standing for a staged copy, is never
// followed: nothing of its target moves or goes to the Trash.
void tst_LibraryRemoval::launchNeverFollowsALinkInTrashing()
{
    RemovalLibrary removal;
    const ScreenshotRecord kept = LibraryFixture::capture(LibraryFixture::uuid(1), at(9, 0), 1, u"Kept"_qs);
    const QString documents = removal.folder(u"Documents"_qs);
    QVERIFY(LibraryFixture::writeFile(documents + u"/Taxes.pdf"_qs, "taxes"));
    QVERIFY(LibraryFixture::writeImage(documents + u"/Holiday.png"_qs));
    removal.open({kept});
    // Closes the model, so that the files can be rearranged as if between two launches. The next
    // open() then has to do the recovery.
    removal.library.model.reset();
    // Without the original, recovery has a reason to move the staged copy back, and so to be
    // tempted by the link.
    QVERIFY(QFile::remove(removal.original(kept)));
    QVERIFY(QDir().mkpath(removal.trashing()));
    // A folder named like an id that no record has: what it holds would be trashed.
    QVERIFY(QFile::link(documents, removal.stagingFolder(LibraryFixture::uuid(7))));
    // A record's staging folder whose "copy" is a link: it would be moved into "Originals".
    QVERIFY(QDir().mkpath(removal.stagingFolder(kept.id)));
    QVERIFY(QFile::link(documents + u"/Holiday.png"_qs, removal.stagingFolder(kept.id) + u"/Kept.png"_qs));

    LibraryModel &model = removal.library.open();
    QVERIFY(removal.trash->trashed.isEmpty());
    QCOMPARE(readFile(documents + u"/Taxes.pdf"_qs), QByteArray("taxes"));
    QVERIFY(QFileInfo(documents + u"/Holiday.png"_qs).isFile());
    QVERIFY(!QFileInfo(removal.original(kept)).exists());
    // The record stays in the library but is reported without its copy, which is better than
    // taking over a link's target.
    QVERIFY(model.missingOriginals().contains(kept.id));

    // "Trashing" itself a link: never staged into, never recovered from.
    removal.library.model.reset();
    // Deletes the links themselves and not what they point to, so "Documents" keeps its files for
    // the second half of the test.
    QVERIFY(QDir(removal.trashing()).removeRecursively());
    QVERIFY(QFile::link(documents, removal.trashing()));
    LibraryModel &again = removal.library.open();
    QVERIFY(removal.trash->trashed.isEmpty());
    // Gives the record a real copy again, so that the removal below has something to stage and
    // fails because of the linked folder alone.
    QVERIFY(LibraryFixture::writeImage(removal.original(kept)));
    const LibraryModel::TrashOutcome outcome = test::run(again.moveToTrash({kept.id}, Reason::user));
    QVERIFY(outcome.removed.isEmpty());
    QCOMPARE(QDir(documents).entryList(QDir::Files), (QStringList{u"Holiday.png"_qs, u"Taxes.pdf"_qs}));
}

void tst_LibraryRemoval::readOnlyLibraryRemovesAndRecoversNothing()
{
    RemovalLibrary removal;
    // The schema version makes the library open read-only. The record list is empty, so the staged
    // file below belongs to no record and a writable library would send it to the Trash at launch.
    removal.library.writeDocument("{\"records\": [], \"schemaVersion\": 99}");
    const QString leftover = removal.stagingFolder(LibraryFixture::uuid(1)) + u"/Left.png"_qs;
    QVERIFY(LibraryFixture::writeImage(leftover));

    LibraryModel &model = removal.library.open();
    QVERIFY(QFile::exists(leftover));
    try {
        // No record has this id. A writable library would ignore it quietly, but a read-only one
        // refuses the whole call with an error.
        test::run(model.moveToTrash({LibraryFixture::uuid(1)}, Reason::user));
        QFAIL("a read-only library removed records");
    } catch (const GlimpseholdError &error) {
        QCOMPARE(error.kind(), GlimpseholdError::Kind::libraryReadOnly);
    }
    QVERIFY(removal.trash->trashed.isEmpty());
}

// The moc output is included below because a Q_OBJECT class defined in a .cpp file needs it in the
// same translation unit, after the class.
GLIMPSEHOLD_TEST_GUILESS_MAIN(tst_LibraryRemoval)
#include "tst_libraryremoval.moc"
