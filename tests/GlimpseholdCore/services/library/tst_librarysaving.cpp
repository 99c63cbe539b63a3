/*
 * These tests save Inbox records as image files through the model's exportRecord and check the
 * three places a save leaves its mark: the destination folder, the library document and the export
 * journal. A save writes the file first and records it in the document afterwards, and most of the
 * cases here interrupt it between those two steps. A file that was written but could not be
 * recorded stays on disk with a journal entry, which a later save can match or the model can
 * forget. SavingLibrary prepares the records, images and target folder, and each test builds its
 * own library, so none depends on another having run.
 */
#include "LibraryFixture.h"
#include "ModelChecks.h"
#include "TestMain.h"

#include "TestSupport.h"

#include "persistence/ExportJournal.h"
#include "services/app/Detached.h"
#include "services/library/ExportWriter.h"

#include <QSignalSpy>
#include <QTest>

using namespace glimpsehold;
using test::at;
using test::failureOf;
using test::filesIn;
using test::LibraryFixture;
using test::readFile;

namespace {

// A library of Inbox captures 1…count with their images, and an empty "Shots" folder.
struct SavingLibrary {
    LibraryFixture library;
    QString shots;

    // The images go to disk before the document is seeded and opened, so the model never loads a
    // record whose original is absent.
    explicit SavingLibrary(int count = 2)
    {
        shots = library.dir.path() + u"/Shots"_qs;
        QDir().mkpath(shots);
        QList<ScreenshotRecord> records;
        for (int n = 1; n <= count; ++n) {
            ScreenshotRecord record = LibraryFixture::capture(LibraryFixture::uuid(n), at(9, n), n);
            record.note = u"note %1"_qs.arg(n);
            // Gives every record a draft destination, so that a test can see a successful save
            // clear it.
            record.draftDestinationPath = library.dir.path();
            // The width follows the record number, 5×3 for record 1 and 6×3 for record 2, so one
            // record's image cannot pass for another's.
            LibraryFixture::writeImage(library.originals() + u'/' + record.storedFilename, {4 + n, 3});
            records << record;
        }
        library.seed(records);
        library.open();
    }

    LibraryModel &model() { return *library.model; }
    // Drives the save to its end and lets its error through as an exception. An empty folder is
    // replaced by "Shots", so a save without a destination has to call exportRecord directly.
    QString save(int n, const QString &typed, const QString &folder = {})
    {
        return test::run(model().exportRecord(LibraryFixture::uuid(n), typed, folder.isEmpty() ? shots : folder));
    }
    std::optional<GlimpseholdError> saveFailure(int n, const QString &typed, const QString &folder)
    {
        return failureOf([&] { save(n, typed, folder); });
    }
    // Reads through a new ExportJournal each time, so the result is what stands on disk and not
    // what the model holds in memory.
    [[nodiscard]] ExportJournal::Entries journal() const { return ExportJournal(library.root()).load(); }
};

} // namespace

class tst_LibrarySaving : public QObject {
    Q_OBJECT
private slots:
    void savedFileTakesTheFirstFreeName();
    void refusedSaveLeavesNothingHeld_data();
    void refusedSaveLeavesNothingHeld();
    void secondSaveOfOneRecordIsRefusedWhileTheFirstRuns();
    void unrecordedSaveIsReusedOnlyWhileItsBytesStand();
    void recordRemovedDuringTheWriteKeepsTheFile();
    void forgettingTouchesTheJournalOnlyForPendingSaves();
    void readOnlyLibrarySavesNothing();
};

void tst_LibrarySaving::savedFileTakesTheFirstFreeName()
{
    SavingLibrary saving;
    QSignalSpy changes(&saving.model(), &LibraryModel::recordsChanged);

    // The typed name has surrounding spaces and an extension: the file becomes "Report.png" and
    // the record's name just "Report".
    const QString first = saving.save(1, u"  Report.png "_qs);
    QCOMPARE(first, saving.shots + u"/Report.png"_qs);
    QCOMPARE(readFile(first), readFile(saving.library.originals() + u'/'
                                       + LibraryFixture::idText(LibraryFixture::uuid(1)) + u".png"_qs));
    const ScreenshotRecord saved = *saving.model().record(LibraryFixture::uuid(1));
    QCOMPARE(saved.name, u"Report"_qs);
    QCOMPARE(saved.note, u"note 1"_qs);
    QVERIFY(!saved.draftDestinationPath);
    QVERIFY(saved.exportInfo);
    QCOMPARE(saved.exportInfo->filePath, first);
    QCOMPARE(saved.exportInfo->folderPath, saving.shots);
    QCOMPARE(saved.exportInfo->savedAt, saving.library.clock.now().toUTC());
    QVERIFY(saved.exportInfo->bookmark);
    // Name, export details and cleared draft arrive in a single change, so a listener sees no
    // half-saved record.
    QCOMPARE(changes.count(), 1);

    // The second record takes the next name; its stem stays the name it was given.
    const QString second = saving.save(2, u"Report"_qs, saving.shots + u"/../Shots/"_qs);
    QCOMPARE(second, saving.shots + u"/Report (2).png"_qs);
    QCOMPARE(saving.model().record(LibraryFixture::uuid(2))->name, u"Report"_qs);
    QVERIFY(saving.model().inboxRecords().isEmpty());

    QCOMPARE(filesIn(saving.shots), (QStringList{u"Report (2).png"_qs, u"Report.png"_qs}));
    // A journal entry is needed only until the document records the save; with none left, the file
    // itself is removed.
    QVERIFY(!QFile::exists(ExportJournal(saving.library.root()).filePath()));
    QCOMPARE(saving.model().folderPreferences().lastDestinationPath, saving.shots);
    // The second save spelled the folder with "/../Shots/". It is cleaned before it is remembered,
    // or the same folder would be listed twice.
    QCOMPARE(saving.model().folderPreferences().recentFolderPaths, QStringList{saving.shots});
    QCOMPARE(PreferenceStore(saving.library.defaults).folderPreferences(), saving.model().folderPreferences());
    // Copied before the library is opened again, because the order in which a comparison's two
    // arguments are evaluated is not fixed.
    const QList<ScreenshotRecord> records = saving.model().records();
    QCOMPARE(saving.library.open().records(), records);
}

// Qt Test pairs this with the test of the same name and runs that test once for each row. The last
// row relies on the test body creating "Shots/Taken.png".
void tst_LibrarySaving::refusedSaveLeavesNothingHeld_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("folder"); // relative to the test folder; "-" for none
    QTest::addColumn<GlimpseholdError::Kind>("kind");
    QTest::newRow("empty name") << u"  "_qs << u"Shots"_qs << GlimpseholdError::Kind::invalidFilename;
    QTest::newRow("slash in the name") << u"a/b"_qs << u"Shots"_qs << GlimpseholdError::Kind::invalidFilename;
    QTest::newRow("no folder") << u"Report"_qs << u"-"_qs << GlimpseholdError::Kind::destinationMissing;
    QTest::newRow("missing folder") << u"Report"_qs << u"Gone"_qs << GlimpseholdError::Kind::destinationMissing;
    QTest::newRow("a file for a folder") << u"Report"_qs << u"Shots/Taken.png"_qs
                                         << GlimpseholdError::Kind::destinationNotFolder;
}

void tst_LibrarySaving::refusedSaveLeavesNothingHeld()
{
    QFETCH(QString, typed);
    QFETCH(QString, folder);
    QFETCH(GlimpseholdError::Kind, kind);
    SavingLibrary saving;
    QVERIFY(LibraryFixture::writeFile(saving.shots + u"/Taken.png"_qs));
    // The "-" row becomes a null string here, which is why the call below bypasses the save helper
    // and its default folder.
    const QString destination = folder == u"-"_qs ? QString() : saving.library.dir.path() + u'/' + folder;

    const std::optional<GlimpseholdError> refused =
        failureOf([&] { test::run(saving.model().exportRecord(LibraryFixture::uuid(1), typed, destination)); });
    QVERIFY(refused);
    QCOMPARE(refused->kind(), kind);
    // Only the file put there beforehand remains, so a refusal leaves no partial or temporary file
    // behind.
    QCOMPARE(filesIn(saving.shots), QStringList{u"Taken.png"_qs});
    QVERIFY(saving.model().isInInbox(LibraryFixture::uuid(1)));
    // Nothing is left held: the record saves at once afterwards.
    QCOMPARE(saving.save(1, u"Report"_qs), saving.shots + u"/Report.png"_qs);
}

void tst_LibrarySaving::secondSaveOfOneRecordIsRefusedWhileTheFirstRuns()
{
    SavingLibrary saving;
    // A QCoro task runs at once up to its first suspension, so the record is already claimed when
    // the next save asks for it.
    QCoro::Task<QString> first = saving.model().exportRecord(LibraryFixture::uuid(1), u"Report"_qs, saving.shots);
    const std::optional<GlimpseholdError> second = saving.saveFailure(1, u"Other"_qs, saving.shots);
    QCOMPARE(second, GlimpseholdError::alreadySaving());
    // Another record is not held up.
    QCOMPARE(saving.save(2, u"Other"_qs), saving.shots + u"/Other.png"_qs);

    QCOMPARE(test::run(std::move(first)), saving.shots + u"/Report.png"_qs);
    QCOMPARE(filesIn(saving.shots), (QStringList{u"Other.png"_qs, u"Report.png"_qs}));
    // A saved record has left the Inbox and cannot be saved again. Getting this error and not
    // alreadySaving also shows that the first save released its claim.
    QCOMPARE(saving.saveFailure(1, u"Again"_qs, saving.shots), GlimpseholdError::recordUnavailable());
}

void tst_LibrarySaving::unrecordedSaveIsReusedOnlyWhileItsBytesStand()
{
    SavingLibrary saving;
    const QString report = saving.shots + u"/Report.png"_qs;
    // From here the image can still be written but the document cannot, which stops each save
    // between its two steps.
    saving.library.blockDocument();
    const QString dotted = saving.shots + u"/../Shots"_qs;

    const std::optional<GlimpseholdError> unrecorded = saving.saveFailure(1, u"Report"_qs, dotted);
    QVERIFY(unrecorded);
    QCOMPARE(unrecorded->kind(), GlimpseholdError::Kind::exportNotRecorded);
    QCOMPARE(unrecorded->path(), report);
    QVERIFY(!unrecorded->reason().isEmpty());
    QVERIFY(saving.model().isInInbox(LibraryFixture::uuid(1)));
    QVERIFY(QFile::exists(report));
    // The entry keeps the cleaned path and a hash of the written bytes; the hash is what tells the
    // untouched file from one changed later.
    const ExportJournal::Entries journal = saving.journal();
    QCOMPARE(journal.size(), 1);
    QCOMPARE(journal.value(LibraryFixture::uuid(1)).filePath, report);
    QCOMPARE(journal.value(LibraryFixture::uuid(1)).folderPath, saving.shots);
    QCOMPARE(journal.value(LibraryFixture::uuid(1)).sha256, ExportWriter::sha256(readFile(report)));
    // A folder is remembered as the last destination only once a save into it is recorded.
    QVERIFY(!saving.model().folderPreferences().lastDestinationPath);

    // Saving again with the same name into the same folder, as written or not, records that very file.
    QVERIFY(saving.saveFailure(1, u"Report.png"_qs, saving.shots));
    // Without the match against the journal, this second attempt would have left a "Report
    // (2).png" as well.
    QCOMPARE(filesIn(saving.shots), QStringList{u"Report.png"_qs});
    saving.library.unblockDocument();
    QCOMPARE(saving.save(1, u"Report"_qs, dotted), report);
    QCOMPARE(filesIn(saving.shots), QStringList{u"Report.png"_qs});
    QVERIFY(saving.journal().isEmpty());
    QVERIFY(!QFile::exists(ExportJournal(saving.library.root()).filePath()));

    // Record 2: its written file is edited, then its own image changes: each time a new file.
    saving.library.blockDocument();
    QVERIFY(saving.saveFailure(2, u"Chart"_qs, saving.shots));
    QFile::remove(saving.shots + u"/Chart.png"_qs);
    // Another image now stands under the journaled name, so its hash no longer matches. The next
    // save must leave it alone and write "Chart (2).png".
    QVERIFY(LibraryFixture::writeImage(saving.shots + u"/Chart.png"_qs, {20, 20}));
    QVERIFY(saving.saveFailure(2, u"Chart"_qs, saving.shots));
    QVERIFY(QFile::exists(saving.shots + u"/Chart (2).png"_qs));
    const QString image2 = saving.library.originals() + u'/' + LibraryFixture::idText(LibraryFixture::uuid(2))
        + u".png"_qs;
    QFile::remove(image2);
    // This time the written file is intact but the original differs from it. Reusing "Chart
    // (2).png" would record an outdated image, so a third file is due.
    QVERIFY(LibraryFixture::writeImage(image2, {30, 30}));
    saving.library.unblockDocument();
    QCOMPARE(saving.save(2, u"Chart"_qs), saving.shots + u"/Chart (3).png"_qs);
    QCOMPARE(QImage(saving.shots + u"/Chart (3).png"_qs).size(), QSize(30, 30));
}

void tst_LibrarySaving::recordRemovedDuringTheWriteKeepsTheFile()
{
    SavingLibrary saving;
    // Waiting for the pool below lets the write finish without turning the event loop, so the save
    // cannot resume until the test runs it.
    QCoro::Task<QString> save = saving.model().exportRecord(LibraryFixture::uuid(1), u"Report"_qs, saving.shots);
    // The file is written; before the save resumes, the record and its image leave the library.
    WorkPools::userInitiated()->waitForDone();
    QList<ScreenshotRecord> others = saving.model().records();
    // takeFirst both names the image to delete and drops its record from the list that is seeded
    // next.
    QVERIFY(QFile::remove(saving.model().originalURL(others.takeFirst())));
    saving.library.seed(others);
    saving.model().load();

    const std::optional<GlimpseholdError> failure = failureOf([&] { test::run(std::move(save)); });
    QCOMPARE(failure, GlimpseholdError::recordUnavailable());
    QCOMPARE(filesIn(saving.shots), QStringList{u"Report.png"_qs});
    // The file outlives its record, and the journal entry still tells where it went.
    QCOMPARE(saving.journal().value(LibraryFixture::uuid(1)).filePath, saving.shots + u"/Report.png"_qs);
    QCOMPARE(saving.model().records(), others);
}

void tst_LibrarySaving::forgettingTouchesTheJournalOnlyForPendingSaves()
{
    // Record 3 is never saved, so it stands for a known record with nothing pending; id 9 further
    // down belongs to no record at all.
    SavingLibrary saving(3);
    saving.library.blockDocument();
    QVERIFY(saving.saveFailure(1, u"One"_qs, saving.shots));
    QVERIFY(saving.saveFailure(2, u"Two"_qs, saving.shots));
    saving.library.unblockDocument();
    // Stands for the file as written: forgetting nothing pending must not rewrite it.
    const QString journalPath = ExportJournal(saving.library.root()).filePath();
    const QByteArray written = readFile(journalPath);
    QVERIFY(!written.isEmpty());
    QFile::remove(journalPath);
    QVERIFY(LibraryFixture::writeFile(journalPath, "marker"));

    saving.model().forgetPendingExports({LibraryFixture::uuid(3), LibraryFixture::uuid(9)});
    QCOMPARE(readFile(journalPath), QByteArray("marker"));

    // The file on disk now reads only "marker", so the surviving entry for record 2 must come from
    // the model's memory.
    saving.model().forgetPendingExports({LibraryFixture::uuid(1), LibraryFixture::uuid(3)});
    QCOMPARE(saving.journal().keys(), QList{LibraryFixture::uuid(2)});
    saving.model().forgetPendingExports({LibraryFixture::uuid(2)});
    QVERIFY(!QFile::exists(journalPath));
}

void tst_LibrarySaving::readOnlyLibrarySavesNothing()
{
    LibraryFixture library;
    library.writeDocument(R"({"records": [], "schemaVersion": 4})");
    const QString shots = library.dir.path();
    LibraryModel &model = library.open();
    // The document holds no records, yet the error is about the read-only library and not an
    // unavailable record: that check comes first.
    const std::optional<GlimpseholdError> refused =
        failureOf([&] { test::run(model.exportRecord(LibraryFixture::uuid(1), u"Report"_qs, shots)); });
    QCOMPARE(refused, GlimpseholdError::libraryReadOnly(u"It was created by a newer version of Glimpsehold."_qs));
}

// The generated moc file is included below because a class with Q_OBJECT is defined in this source
// file itself.
GLIMPSEHOLD_TEST_GUILESS_MAIN(tst_LibrarySaving)
#include "tst_librarysaving.moc"
