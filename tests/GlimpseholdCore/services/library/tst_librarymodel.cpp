/*
 * Tests how a library opens, repairs itself and tells of changes. Most tests lay out the document,
 * the images in "Originals" or the export journal through LibraryFixture, then open a LibraryModel
 * and check both its records and the files left on disk. What a launch is meant to find must be in
 * place before open(), because the repairs happen during the load. Several tests open the library
 * a second time, which shows that the first launch stored its repairs and left nothing more to do.
 */
#include "LibraryFixture.h"
#include "ModelChecks.h"
#include "TestMain.h"
#include "TestSupport.h"

#include "models/CaptureNumbering.h"
#include "models/DefaultNames.h"
#include "persistence/ExportJournal.h"
#include "services/library/ExportWriter.h"

#include "TestSupport.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

#include <sys/stat.h>
#include <unistd.h>

using namespace glimpsehold;
using test::at;
using test::LibraryFixture;
using test::readFile;

namespace {

// A save whose PNG was written into `folder` but never recorded.
PendingExport writtenSave(const QUuid &id, const QString &folder, const QString &stem, const QDateTime &writtenAt)
{
    // The digest comes from the file as read back, so the entry matches the disk when this
    // returns. Tests that need a mismatch change or delete the file afterwards.
    const QString path = folder + u'/' + stem + u".png"_qs;
    LibraryFixture::writeImage(path);
    return {id, path, folder, ExportWriter::sha256(readFile(path)), stem, writtenAt};
}

QStringList ids(const QList<ScreenshotRecord> &records)
{
    // Text lets QCOMPARE print the first id that differs when two lists do not match.
    QStringList list;
    for (const ScreenshotRecord &record : records)
        list << LibraryFixture::idText(record.id);
    return list;
}

} // namespace

class tst_LibraryModel : public QObject {
    Q_OBJECT
private slots:
    // Each test twice: loading the document itself, and taking a launch's
    // preread of the document and of "Originals".
    void initTestCase_data();
    // Qt Test calls this before each test function and each of its data rows, so the loading mode
    // is set before the test builds its fixture.
    void init();
    void firstStartIsEmptyAndWritesNothing();
    void unreadableDocumentOpensEmptyAndRepairsNothing();
    void readOnlyLibraryIsLeftAsItIs();
    void interruptedSavesAreCompleted();
    void interruptedSavesThatCannotCompleteAreDropped();
    void aPlantedJournalEntryAdoptsNothing_data();
    void aPlantedJournalEntryAdoptsNothing();
    void orphanedImagesReturnToTheInboxWithUniqueIds();
    void theLoadTellsOfRecordsThatWereThereNotOfAdditions();
    void crashLeftoversAreClearedAtLaunch();
    void repeatedIdsAndImagesKeepTheFirstRecord();
    void theLibraryIsPrivateToTheUser();
    void storeAndRepairNoticesShareOneAlert();
    void missingCaptureNumbersAreAssignedInDateThenIdOrder();
    void unsavedCaptureNumbersFollowPosition();
    void displayName_data();
    void displayName();
    void inboxIsNewestFirstAndSavedIsGrouped();
    void observersHearOnlyRealChanges();
    void everySubscriberHearsWhichRecordsChanged();
};

void tst_LibraryModel::initTestCase_data()
{
    // These rows are global and multiply with a test's own rows: displayName has nine, so it runs
    // 18 times.
    QTest::addColumn<bool>("readAhead");
    QTest::newRow("read at load") << false;
    QTest::newRow("read ahead") << true;
}

void tst_LibraryModel::init()
{
    QFETCH_GLOBAL(bool, readAhead);
    // The flag is static, so it holds for the fixtures built later in the test without being
    // passed to them.
    LibraryFixture::readsAhead = readAhead;
}

void tst_LibraryModel::firstStartIsEmptyAndWritesNothing()
{
    LibraryFixture library;
    LibraryModel &model = library.open();
    QVERIFY(model.records().isEmpty());
    QVERIFY(!model.presentedError());
    QVERIFY(!model.isReadOnly());
    // Opening makes the folder for images at once, but an empty library leaves no document behind.
    QVERIFY(QFileInfo(library.originals()).isDir());
    QVERIFY(!QFile::exists(library.documentPath()));
}

void tst_LibraryModel::unreadableDocumentOpensEmptyAndRepairsNothing()
{
    LibraryFixture library;
    library.blockDocument(); // a folder cannot be read as the document
    // An image without a record would normally be taken back. Here the records could not be read,
    // so there is no telling which images are orphans, and the list must stay empty.
    QVERIFY(LibraryFixture::writeImage(library.originals() + u"/A.png"_qs));
    LibraryModel &model = library.open();
    QVERIFY(model.records().isEmpty());
    QVERIFY(model.presentedError());
    QCOMPARE(model.presentedError()->title, u"Could Not Open Library"_qs);
    QVERIFY(!model.presentedError()->message.isEmpty());
    // The unreadable item is still in place: it was neither moved aside nor replaced by a new
    // document.
    QVERIFY(QFileInfo(library.documentPath()).isDir());
}

void tst_LibraryModel::readOnlyLibraryIsLeftAsItIs()
{
    LibraryFixture library;
    // The high schemaVersion is what makes this library open read-only. The exact bytes are kept
    // for comparison, since even a rewrite with equal content would show.
    const QByteArray newer = "{\"records\": [], \"schemaVersion\": 99}";
    library.writeDocument(newer);
    QVERIFY(LibraryFixture::writeImage(library.originals() + u"/A.png"_qs));
    const ExportJournal journal(library.root());
    // With the image above, this gives the launch two things it would act on in a writable
    // library: an orphan to take back and a pending save to settle.
    journal.save({{library.uuid(1), writtenSave(library.uuid(1), library.dir.path(), u"Shot"_qs, at(9, 0))}});
    const QByteArray journalBytes = readFile(journal.filePath());

    LibraryModel &model = library.open();
    QVERIFY(model.isReadOnly());
    QVERIFY(model.records().isEmpty());
    QCOMPARE(model.presentedError()->title, u"Library Notice"_qs);
    // The notice may speak of the library being read-only, but must not claim a recovery that did
    // not take place.
    QVERIFY2(!model.presentedError()->message.contains(u"Recovered"_qs), qPrintable(model.presentedError()->message));
    QCOMPARE(library.document(), newer);
    // A writable launch removes the journal once it has dealt with it. Here it has to survive byte
    // for byte.
    QCOMPARE(readFile(journal.filePath()), journalBytes);
}

void tst_LibraryModel::interruptedSavesAreCompleted()
{
    LibraryFixture library;
    const QString shots = library.dir.path() + u"/Shots"_qs;
    const QString other = library.dir.path() + u"/Other"_qs;
    // The note and the draft destination tell two things apart: completing a save must keep what
    // the user wrote, yet clear the draft folder, which has served its purpose.
    ScreenshotRecord first = LibraryFixture::capture(library.uuid(1), at(8, 0), 1);
    first.note = u"kept"_qs;
    first.draftDestinationPath = other;
    // Already saved under another file name, so a journal entry for it, even one whose file
    // matches, must not replace what the record says.
    const ScreenshotRecord alreadySaved =
        LibraryFixture::saved(LibraryFixture::capture(library.uuid(5), at(8, 0), 5), shots + u"/Old.png"_qs);
    const QList<ScreenshotRecord> records{first, LibraryFixture::capture(library.uuid(2), at(8, 0), 2),
                                          LibraryFixture::capture(library.uuid(3), at(8, 0), 3),
                                          LibraryFixture::capture(library.uuid(4), at(8, 0), 4), alreadySaved};
    // Each save wrote exactly its record's image.
    for (const ScreenshotRecord &record : records)
        LibraryFixture::writeImage(library.originals() + u'/' + record.storedFilename);
    library.seed(records);

    // Entries are keyed by record id, so a record has at most one pending save. Their order comes
    // from writtenAt, not from the order in which they are added here.
    ExportJournal::Entries entries;
    // Written in this order: the later one decides the last folder.
    entries[library.uuid(2)] = writtenSave(library.uuid(2), shots, u"Second"_qs, at(9, 5));
    entries[library.uuid(1)] = writtenSave(library.uuid(1), other, u"First"_qs, at(9, 0));
    // Skipped: the file is gone, its bytes changed, its record went, its record was saved since.
    entries[library.uuid(3)] = writtenSave(library.uuid(3), shots, u"Gone"_qs, at(9, 1));
    QFile::remove(shots + u"/Gone.png"_qs);
    // The digest is taken from the first version of the file. The next line overwrites it, so the
    // entry no longer describes what is on disk.
    entries[library.uuid(4)] = writtenSave(library.uuid(4), shots, u"Edited"_qs, at(9, 2));
    LibraryFixture::writeImage(shots + u"/Edited.png"_qs, {9, 9});
    entries[library.uuid(9)] = writtenSave(library.uuid(9), shots, u"Orphan"_qs, at(9, 3));
    entries[library.uuid(5)] = writtenSave(library.uuid(5), shots, u"Again"_qs, at(9, 4));
    ExportJournal(library.root()).save(entries);

    LibraryModel &model = library.open();
    QCOMPARE(model.presentedError()->title, u"Library Notice"_qs);
    // Two of the six entries complete, those of records 1 and 2. The four skipped ones are not
    // mentioned to the user.
    QCOMPARE(model.presentedError()->message, u"Finished saving 2 screenshots that were interrupted."_qs);
    // The journal goes even though some entries were skipped, so a later launch does not try them
    // again.
    QVERIFY(!QFile::exists(ExportJournal(library.root()).filePath()));

    // The result is built from the journal entry: the stem becomes the name, and savedAt is the
    // time the file was written, not the time of this launch.
    const ScreenshotRecord completed = *model.record(library.uuid(1));
    QVERIFY(completed.exportInfo);
    QCOMPARE(completed.exportInfo->filePath, other + u"/First.png"_qs);
    QCOMPARE(completed.exportInfo->folderPath, other);
    QCOMPARE(completed.exportInfo->savedAt, at(9, 0));
    // writtenSave supplies no bookmark, so it has to be made from the file while the save is
    // completed.
    QVERIFY(completed.exportInfo->bookmark);
    QCOMPARE(completed.name, u"First"_qs);
    QCOMPARE(completed.note, u"kept"_qs);
    QVERIFY(!completed.draftDestinationPath);
    QCOMPARE(model.record(library.uuid(2))->name, u"Second"_qs);
    for (int skipped : {3, 4})
        QVERIFY(model.isInInbox(library.uuid(skipped)));
    QCOMPARE(*model.record(library.uuid(5)), alreadySaved);

    // Saves are replayed by time: 9:00 into Other, then 9:05 into Shots. Shots is therefore the
    // last destination and heads the recent folders, with Other behind it.
    QCOMPARE(model.folderPreferences().lastDestinationPath, shots);
    QCOMPARE(model.folderPreferences().recentFolderPaths, (QStringList{shots, other}));
    // A fresh PreferenceStore reads the settings themselves, which shows that the folders were
    // stored and not merely held by the model.
    QCOMPARE(PreferenceStore(library.defaults).folderPreferences(), model.folderPreferences());

    // Copied before the second open, so the comparison does not lean on the earlier model.
    const QList<ScreenshotRecord> before = model.records();
    QCOMPARE(library.open().records(), before);
    QVERIFY(!library.model->presentedError());
}

void tst_LibraryModel::interruptedSavesThatCannotCompleteAreDropped()
{
    LibraryFixture library;
    library.seed({LibraryFixture::capture(library.uuid(1), at(8, 0), 1)});
    const QByteArray document = library.document();
    const QString shots = library.dir.path() + u"/Shots"_qs;
    const PendingExport gone = writtenSave(library.uuid(1), shots, u"Gone"_qs, at(9, 0));
    // The file is deleted after its entry was made, as if the user had removed it between the
    // crash and this launch.
    QFile::remove(gone.filePath);
    ExportJournal(library.root()).save({{gone.recordID, gone}});

    LibraryModel &model = library.open();
    // Nothing was finished, so there is nothing to tell the user.
    QVERIFY(!model.presentedError());
    QVERIFY(!QFile::exists(ExportJournal(library.root()).filePath()));
    QVERIFY(model.isInInbox(library.uuid(1)));
    // With no save completed the records are unchanged, and the document keeps its exact bytes.
    QCOMPARE(library.document(), document);
}

void tst_LibraryModel::aPlantedJournalEntryAdoptsNothing_data()
{
    QTest::addColumn<QString>("plant");
    // Each row breaks one condition and leaves the others met, so a check that went missing would
    // let exactly its own row through.
    QTest::newRow("a file of the user's with its own digest") << u"other bytes"_qs;
    QTest::newRow("a file outside the entry's folder") << u"outside"_qs;
    QTest::newRow("a file not named by the stem") << u"other name"_qs;
    QTest::newRow("a link to a copy of the image") << u"link"_qs;
}

// The journal is outside input: whatever it names, only a file this record's
// save wrote becomes its saved file (a removal would send it to the Trash).
void tst_LibraryModel::aPlantedJournalEntryAdoptsNothing()
{
    QFETCH(QString, plant);
    LibraryFixture library;
    const ScreenshotRecord record = LibraryFixture::capture(library.uuid(1), at(8, 0), 1);
    LibraryFixture::writeImage(library.originals() + u'/' + record.storedFilename);
    library.seed({record});
    const QString documents = library.dir.path() + u"/Documents"_qs;
    QString target = documents + u"/Taxes.png"_qs;
    // As it stands the entry agrees with itself: Taxes.png lies in Documents and the stem is
    // Taxes. The digest stays empty until the branch below has put the file in place.
    PendingExport entry{record.id, target, documents, {}, u"Taxes"_qs, at(9, 0)};
    if (plant == u"other bytes"_qs) {
        // A picture of another size has other bytes than the record's original. The digest will
        // match the file, but not the image that the save would have written.
        LibraryFixture::writeImage(target, {40, 30});
    } else if (plant == u"outside"_qs) {
        LibraryFixture::writeImage(target);
        // The picture is the right one, but it lies in Documents while the entry now names the
        // folder above.
        entry.folderPath = library.dir.path();
    } else if (plant == u"other name"_qs) {
        LibraryFixture::writeImage(target);
        // The file is still Taxes.png, so a save under the stem Report cannot have made it.
        entry.stem = u"Report"_qs;
    } else {
        LibraryFixture::writeImage(library.dir.path() + u"/copy.png"_qs);
        // QFile::link does not create missing folders, so Documents has to exist first.
        QDir().mkpath(documents);
        QVERIFY(QFile::link(library.dir.path() + u"/copy.png"_qs, target));
    }
    // Reading follows a link, so in the link case too the digest matches the content. Only the
    // kind of file gives it away.
    const QByteArray bytes = readFile(target);
    entry.sha256 = ExportWriter::sha256(bytes);
    ExportJournal(library.root()).save({{record.id, entry}});

    LibraryModel &model = library.open();
    // The record stays unsaved, the journal entry is dropped without a notice, and the file it
    // named keeps its bytes.
    QVERIFY(model.isInInbox(record.id));
    QVERIFY(!model.presentedError());
    QVERIFY(!QFile::exists(ExportJournal(library.root()).filePath()));
    QCOMPARE(readFile(target), bytes);
}

void tst_LibraryModel::orphanedImagesReturnToTheInboxWithUniqueIds()
{
    LibraryFixture library;
    const ScreenshotRecord known = LibraryFixture::capture(library.uuid(1), at(8, 0), 1);
    library.seed({known});
    // These names set up clashes between ids: 8 appears in both cases of letters, and the
    // lower-case 1 repeats the id of the known record.
    const QString upper7 = LibraryFixture::idText(library.uuid(7));
    const QString upper8 = LibraryFixture::idText(library.uuid(8));
    const QString lower8 = upper8.toLower();
    const QString lower1 = LibraryFixture::idText(library.uuid(1)).toLower();
    // Of these eight files one belongs to the known record and one is hidden, which leaves the six
    // that the notice counts.
    for (const QString &name : {known.storedFilename, u"B.png"_qs, u"A.png"_qs, upper7 + u".png"_qs,
                                lower1 + u".jpg"_qs, upper8 + u".png"_qs, lower8 + u".jpg"_qs, u".hidden.png"_qs})
        QVERIFY(LibraryFixture::writeImage(library.originals() + u'/' + name));
    // The ending alone does not make an image: this is written as a plain file, and the next entry
    // is a folder with a .png name.
    QVERIFY(LibraryFixture::writeFile(library.originals() + u"/notes.png"_qs));
    QVERIFY(QDir().mkpath(library.originals() + u"/Folder.png"_qs));

    LibraryModel &model = library.open();
    QCOMPARE(model.presentedError()->message, u"Recovered 6 screenshots into the Inbox."_qs);
    // The known record keeps its place at the front, and recovered ones are appended after it.
    const QList<ScreenshotRecord> recovered = model.records().mid(1);
    QStringList stored;
    for (const ScreenshotRecord &record : recovered)
        stored << record.storedFilename;
    // By file name; upper-case letters sort before lower-case ones.
    QCOMPARE(stored, (QStringList{upper7 + u".png"_qs, upper8 + u".png"_qs, lower1 + u".jpg"_qs,
                                  lower8 + u".jpg"_qs, u"A.png"_qs, u"B.png"_qs}));
    // A file named by a free id gets that id back. Upper-case 8 comes first and takes id 8, so the
    // lower-case 8 needs a new one, as does the lower-case 1, whose id is in use.
    QCOMPARE(recovered[0].id, library.uuid(7));
    QCOMPARE(recovered[1].id, library.uuid(8));
    const QStringList all = ids(model.records());
    // A set drops repeats, so equal sizes mean that no two records share an id.
    QCOMPARE(QSet<QString>(all.cbegin(), all.cend()).size(), all.size());

    for (const ScreenshotRecord &record : recovered) {
        // Not every file system keeps a birth time. Without one, the fixture's clock gives the
        // expected date.
        const QDateTime birth = QFileInfo(model.originalURL(record)).birthTime();
        const QDateTime created = birth.isValid() ? birth : library.clock.now();
        // Compared in whole seconds, because the stored date need not keep the file system's finer
        // fractions.
        QCOMPARE(record.createdAt.toSecsSinceEpoch(), created.toSecsSinceEpoch());
        // The name is derived from the record's own date in local time, so the two cannot
        // disagree.
        QCOMPARE(record.name, DefaultNames::screenshot(record.createdAt, QTimeZone::systemTimeZone()));
        QCOMPARE(record.origin, (ScreenshotOrigin{ScreenshotOrigin::Kind::captured, std::nullopt, std::nullopt}));
        QCOMPARE(record.pixelWidth, 4);
        // The known capture holds number 1, so recovered ones are numbered above it. A missing
        // number counts as 0 here and fails.
        QVERIFY(record.captureNumber.value_or(0) > 1);
        QVERIFY(record.isInInbox());
    }
    // Neither taken back nor removed.
    QVERIFY(QFile::exists(library.originals() + u"/.hidden.png"_qs));
    QVERIFY(QFile::exists(library.originals() + u"/notes.png"_qs));

    const QList<ScreenshotRecord> before = model.records();
    QCOMPARE(library.open().records(), before);
    QVERIFY(!library.model->presentedError());
}

// The parts of a launch are built before the load: none of them may take the
// records read (or an image taken back) for new captures, to read their text.
void tst_LibraryModel::theLoadTellsOfRecordsThatWereThereNotOfAdditions()
{
    LibraryFixture library;
    const ScreenshotRecord known = LibraryFixture::capture(library.uuid(1), at(8, 0), 1);
    library.seed({known});
    QVERIFY(LibraryFixture::writeImage(library.originals() + u'/' + known.storedFilename));
    QVERIFY(LibraryFixture::writeImage(library.originals() + u"/Taken back.png"_qs));
    // recordsChanged is counted apart from the three detailed signals, because the load is
    // expected to send the first and none of the others.
    int changes = 0;
    QStringList told;
    // The callback gets the model before it loads, so these connections are in place in time to
    // hear the load itself.
    LibraryModel &model = library.open([&](LibraryModel &loading) {
        QObject::connect(&loading, &LibraryModel::recordsChanged, &loading, [&] { ++changes; });
        QObject::connect(&loading, &LibraryModel::recordsAdded, &loading, [&] { told << u"added"_qs; });
        QObject::connect(&loading, &LibraryModel::recordsRemoved, &loading, [&] { told << u"removed"_qs; });
        QObject::connect(&loading, &LibraryModel::recordsUpdated, &loading, [&] { told << u"updated"_qs; });
    });
    QCOMPARE(model.records().size(), 2);
    // Listeners must hear that the list is there now. How many times they are told is left open.
    QVERIFY(changes > 0);
    QCOMPARE(told, QStringList());

    // After the load, a change is told as ever.
    model.updateDraft(known.id, u"Draft"_qs, std::nullopt, LibraryModel::DraftDestination::unchanged());
    // The same connections now report an update, which shows that the empty list above was silence
    // during the load and not a failed connection.
    QCOMPARE(told, QStringList{u"updated"_qs});
}

void tst_LibraryModel::storeAndRepairNoticesShareOneAlert()
{
    LibraryFixture library;
    // Text that does not parse is a different case from an unreadable document: the launch goes on
    // with an empty library and still takes orphans back.
    library.writeDocument("{ damaged");
    QVERIFY(LibraryFixture::writeImage(library.originals() + u"/A.png"_qs));
    LibraryModel &model = library.open();
    QCOMPARE(model.presentedError()->title, u"Library Notice"_qs);
    // Notices are joined by a blank line, the one about the store first, so two parts mean that
    // neither replaced the other.
    const QStringList parts = model.presentedError()->message.split(u"\n\n"_qs);
    QCOMPARE(parts.size(), 2);
    QVERIFY2(parts[0].startsWith(u"The library file was damaged"_qs), qPrintable(parts[0]));
    QCOMPARE(parts[1], u"Recovered 1 screenshot into the Inbox."_qs);
    QCOMPARE(model.records().size(), 1);
}

// A document is outside input: two records with one id, or one image, would
// be removed together. The first stays; a repeat's own image returns as an orphan.
// Only names the app makes go, and in a save folder only those the journal noted.
void tst_LibraryModel::crashLeftoversAreClearedAtLaunch()
{
    LibraryFixture library;
    library.seed({});
    const QString shots = library.dir.path() + u"/Shots"_qs;
    // A fresh id in each name keeps the leftovers apart, so one prefix can serve for several
    // files.
    const auto hiddenName = [](const QString &prefix) {
        return prefix + LibraryFixture::idText(QUuid::createUuid()) + u".tmp"_qs;
    };
    // One leftover for each kind of name. In library.json.a1B2c3 the ending has six characters, as
    // QSaveFile gives its temporary files; library.json.backup2 below has seven and must stay.
    const QStringList ours{library.originals() + u"/."_qs + LibraryFixture::idText(QUuid::createUuid()) + u".tmp"_qs,
                           library.root() + u"/library.json.a1B2c3"_qs,
                           library.root() + u'/' + hiddenName(u".library.json-"_qs),
                           library.root() + u'/' + hiddenName(u".pending-exports.json-"_qs),
                           library.root() + u'/' + hiddenName(u".text-index.json-"_qs),
                           shots + u'/' + hiddenName(u".glimpsehold-"_qs)};
    // These look similar but fail one condition each: another name, a save folder's file that the
    // journal does not mention, or one it mentions outside the entry's folder.
    const QStringList theirs{library.originals() + u"/.hidden.png"_qs, library.root() + u"/library.json.backup2"_qs,
                             library.root() + u"/notes.txt"_qs,
                             shots + u'/' + hiddenName(u".glimpsehold-"_qs), // never noted in the journal
                             library.dir.path() + u'/' + hiddenName(u".glimpsehold-"_qs)}; // noted, not in its folder
    for (const QString &path : ours + theirs)
        QVERIFY(LibraryFixture::writeFile(path, "left"));
    // A link with one of our names is not something we left.
    const QString link = library.originals() + u"/."_qs + LibraryFixture::idText(QUuid::createUuid()) + u".tmp"_qs;
    QVERIFY(QFile::link(theirs.first(), link));
    // The last field of each entry is the temporary file it noted. Both entries name Shots as
    // their folder: the first file lies there and goes, the second lies one level up and stays.
    // Neither id has a record, so no save can be completed.
    ExportJournal(library.root())
        .save({{library.uuid(1), {library.uuid(1), {}, shots, {}, u"Shot"_qs, at(9, 0), ours.last()}},
               {library.uuid(2), {library.uuid(2), {}, shots, {}, u"Other"_qs, at(9, 0), theirs.last()}}});

    library.open();
    for (const QString &path : ours)
        QVERIFY2(!QFile::exists(path), qPrintable(path));
    for (const QString &path : theirs)
        QVERIFY2(QFile::exists(path), qPrintable(path));
    // QFile::exists would follow the link and test its target. isSymLink looks at the link itself.
    QVERIFY(QFileInfo(link).isSymLink());
    QVERIFY(!QFile::exists(ExportJournal(library.root()).filePath()));
    QVERIFY(!library.model->presentedError());
}

void tst_LibraryModel::repeatedIdsAndImagesKeepTheFirstRecord()
{
    LibraryFixture library;
    const ScreenshotRecord first = LibraryFixture::capture(library.uuid(1), at(8, 0), 1, u"First"_qs);
    // Shares the first record's id but has an image of its own, named by id 2. That file is left
    // without a record once the repeat is dropped.
    ScreenshotRecord sameID = LibraryFixture::capture(library.uuid(1), at(8, 1), 2, u"Same id"_qs);
    sameID.storedFilename = LibraryFixture::idText(library.uuid(2)) + u".png"_qs;
    // The other way round: an id of its own, but the first record's image. Dropping it leaves no
    // file over, so nothing is recovered for it.
    ScreenshotRecord sameImage = LibraryFixture::capture(library.uuid(3), at(8, 2), 3, u"Same image"_qs);
    sameImage.storedFilename = first.storedFilename;
    const ScreenshotRecord other = LibraryFixture::capture(library.uuid(4), at(8, 3), 4, u"Other"_qs);
    // sameImage is left out because its file is the one written for first.
    for (const ScreenshotRecord &record : {first, sameID, other})
        QVERIFY(LibraryFixture::writeImage(library.originals() + u'/' + record.storedFilename));
    library.seed({first, sameID, sameImage, other});

    LibraryModel &model = library.open();
    // One is recovered, the image of sameID. value_or keeps the check defined when there is no
    // notice: the texts then differ and the test fails normally.
    QCOMPARE(model.presentedError().value_or(PresentableError()).message,
             u"Recovered 1 screenshot into the Inbox."_qs);
    // The repeat's image is named by its own id, which it keeps.
    QCOMPARE(ids(model.records()), (QStringList{ids({first, other}) << LibraryFixture::idText(library.uuid(2))}));
    QCOMPARE(model.records()[0], first);
    // The recovered record comes last, after first and other, and still points at the file that
    // the dropped repeat had.
    QCOMPARE(model.records()[2].storedFilename, sameID.storedFilename);

    // Removing the first removes it alone.
    QCOMPARE(test::run(model.moveToTrash({first.id}, LibraryModel::RemovalReason::user)).removed, QList<QUuid>{first.id});
    QCOMPARE(model.records().size(), 2);
    // The repeats do not come back from the document, so their removal was stored as well.
    QCOMPARE(library.open().records().size(), 2);
}

// Whatever the umask: other users must not plant journal entries or links.
void tst_LibraryModel::theLibraryIsPrivateToTheUser()
{
    // With a umask of 0 the system takes no permission bits away, so any narrowing seen below is
    // the library's own work. It is set before the fixture makes any files.
    const mode_t savedUmask = ::umask(0);
    // The umask belongs to the whole process, and a failing check returns early. The guard
    // restores it on either path, so later tests are not affected.
    const auto restore = qScopeGuard([&] { ::umask(savedUmask); });
    const auto mode = [](const QString &path) { return QFileInfo(path).permissions(); };
    // QFileInfo reports the owner's rights and the current user's rights as separate flags. Both
    // sets are needed for an exact comparison when the user owns the file.
    const QFileDevice::Permissions folder = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
        | QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
    const QFileDevice::Permissions file =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;

    LibraryFixture library;
    LibraryModel &model = library.open();
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    // A capture makes the library write both an image and its document, the two kinds of file
    // checked below.
    const ScreenshotRecord capture =
        test::run(model.addCapture(image, CaptureMode::area, std::nullopt, library.clock.now()));
    QCOMPARE(mode(library.root()), folder);
    QCOMPARE(mode(library.originals()), folder);
    QCOMPARE(mode(library.documentPath()), file);
    QCOMPARE(mode(model.originalURL(capture)), file);

    // A library made under a loose umask, or before, is narrowed at the next launch.
    QFile::setPermissions(library.root(), folder | QFileDevice::ReadOther | QFileDevice::ExeOther);
    QFile::setPermissions(library.originals(), folder | QFileDevice::WriteOther);
    QFile::setPermissions(library.documentPath(), file | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    library.open();
    QCOMPARE(mode(library.root()), folder);
    QCOMPARE(mode(library.originals()), folder);
    QCOMPARE(mode(library.documentPath()), file);
    QVERIFY(!library.model->presentedError());

    // What belongs to someone else cannot be narrowed: the user is told.
    if (::geteuid() != 0)
        return;
    QFile::setPermissions(library.originals(), folder | QFileDevice::WriteOther);
    QVERIFY(::chown(QFile::encodeName(library.originals()).constData(), 65534, 65534) == 0);
    library.open();
    // The message names only "Originals", the one folder that changed hands.
    QCOMPARE(library.model->presentedError().value_or(PresentableError()).message,
             u"Other users may read or change these, and Glimpsehold could not make them private to you: "_qs
                 + library.originals() + u'.');
}

void tst_LibraryModel::missingCaptureNumbersAreAssignedInDateThenIdOrder()
{
    LibraryFixture library;
    QList<ScreenshotRecord> records;
    // Numbers 1 to 7 are taken, so the first missing one has to be 8.
    for (int number = 1; number <= 7; ++number)
        records << LibraryFixture::capture(library.uuid(100 + number), at(8, 0), number);
    // Added out of order on purpose. By date and then id the order is 10 (10:00:00), 11 and 12
    // (both 10:00:05), which gives them 8, 9 and 10.
    records << LibraryFixture::capture(library.uuid(12), at(10, 0, 5))
            << LibraryFixture::capture(library.uuid(10), at(10, 0, 0))
            << LibraryFixture::capture(library.uuid(11), at(10, 0, 5));
    // Earlier than the three unnumbered captures, so if imports were numbered it would take 8 and
    // push the others up.
    ScreenshotRecord imported = LibraryFixture::capture(library.uuid(20), at(9, 0));
    imported.origin = ScreenshotOrigin::imported(u"/home/ann/Photo.png"_qs);
    records << imported;
    library.seed(records);

    LibraryModel &model = library.open();
    QVERIFY(!model.presentedError()); // numbering is silent
    QCOMPARE(model.record(library.uuid(10))->captureNumber, 8);
    QCOMPARE(model.record(library.uuid(11))->captureNumber, 9);
    QCOMPARE(model.record(library.uuid(12))->captureNumber, 10);
    QVERIFY(!model.record(library.uuid(20))->captureNumber);
    QCOMPARE(ids(model.records()), ids(records)); // document order kept
    const QList<ScreenshotRecord> before = model.records();
    // Equal records after a second launch show that the numbers were stored and are not handed out
    // anew.
    QCOMPARE(library.open().records(), before);
}

void tst_LibraryModel::unsavedCaptureNumbersFollowPosition()
{
    // No library is opened here: CaptureNumbering works on a plain list and derives numbers for
    // captures that have none stored.
    ScreenshotRecord imported = LibraryFixture::capture(LibraryFixture::uuid(1), at(9, 0));
    imported.origin = ScreenshotOrigin::imported(u"/home/ann/Photo.png"_qs);
    const ScreenshotRecord later = LibraryFixture::capture(LibraryFixture::uuid(2), at(10, 5));
    const ScreenshotRecord earlier = LibraryFixture::capture(LibraryFixture::uuid(3), at(10, 0));
    const ScreenshotRecord third = LibraryFixture::capture(LibraryFixture::uuid(4), at(8, 0), 3);
    const QList<ScreenshotRecord> records{imported, later, earlier, third};
    // Captures without a number count by date: earlier (10:00) is 1 and later (10:05) is 2,
    // although the list has them the other way round. Neither the import nor third, which answers
    // with its stored 3, moves them up.
    QCOMPARE(CaptureNumbering::number(earlier, records), 1);
    QCOMPARE(CaptureNumbering::number(later, records), 2);
    QCOMPARE(CaptureNumbering::number(third, records), 3);
    QCOMPARE(CaptureNumbering::number(imported, records), 1);
    // One above the highest number in use, whether stored or derived: here third's 3 gives 4.
    QCOMPARE(CaptureNumbering::next(records), 4);
    // The highest may be a position, and a freed highest number is taken again.
    QCOMPARE(CaptureNumbering::next({later, earlier}), 3);
    // An import uses up no number, so the first capture after it is still 1.
    QCOMPARE(CaptureNumbering::next({imported}), 1);

    // A document may hold the largest number there is: the next ones stay there, never wrap.
    const qint64 largest = std::numeric_limits<qint64>::max();
    const ScreenshotRecord last = LibraryFixture::capture(LibraryFixture::uuid(5), at(8, 0), largest);
    // Adding one to the largest qint64 would overflow, so the result stays at the limit.
    QCOMPARE(CaptureNumbering::next({last, earlier}), largest);
    // The list keeps its order, so last() is earlier, now numbered. At the limit two records share
    // a number, which is accepted in place of a wrapped one.
    QCOMPARE(CaptureNumbering::numbered({last, earlier})->last().captureNumber, largest);
}

void tst_LibraryModel::displayName_data()
{
    QTest::addColumn<ScreenshotRecord>("record");
    QTest::addColumn<QString>("shown");
    const ScreenshotRecord seven = LibraryFixture::capture(LibraryFixture::uuid(1), at(10, 0), 7);
    ScreenshotRecord defaultNamed = seven;
    // Text in the form of an automatic name is not taken as the user's choice, so the row below
    // still expects the capture number.
    defaultNamed.name = u"Screenshot 2026-03-07 at 10.00.00"_qs;
    ScreenshotRecord named = seven;
    named.name = u"Login"_qs;
    // An import has no capture number to show, so its name is all there is.
    ScreenshotRecord photo = LibraryFixture::capture(LibraryFixture::uuid(2), at(10, 0), std::nullopt, u"Photo"_qs);
    photo.origin = ScreenshotOrigin::imported(u"/home/ann/Photo.png"_qs);

    // automatic names in the Inbox show the capture number
    QTest::newRow("unnamed") << seven << u"Capture 07"_qs;
    // Numbers are padded to two digits at least: 7 becomes 07, and 123 stays as it is.
    QTest::newRow("three digits") << LibraryFixture::capture(LibraryFixture::uuid(3), at(10, 0), 123)
                                  << u"Capture 123"_qs;
    QTest::newRow("default name") << defaultNamed << u"Capture 07"_qs;
    // A name made only of spaces counts as no name.
    QTest::newRow("blank name") << [&] { ScreenshotRecord r = seven; r.name = u"  "_qs; return r; }()
                                << u"Capture 07"_qs;
    // saved automatic names show the file as it was named
    QTest::newRow("saved unnamed") << LibraryFixture::saved(seven, u"/home/ann/Shots/Report (2).png"_qs)
                                   << u"Report (2)"_qs;
    // Only the last ending is cut off. Cutting at the first dot would leave just "v1".
    QTest::newRow("saved with dots") << LibraryFixture::saved(seven, u"/home/ann/Shots/v1.2 notes.png"_qs)
                                     << u"v1.2 notes"_qs;
    // the user's names win everywhere
    QTest::newRow("named") << named << u"Login"_qs;
    QTest::newRow("saved named") << LibraryFixture::saved(named, u"/home/ann/Shots/Other.png"_qs) << u"Login"_qs;
    QTest::newRow("imported") << photo << u"Photo"_qs;
}

void tst_LibraryModel::displayName()
{
    QFETCH(ScreenshotRecord, record);
    QFETCH(QString, shown);
    LibraryFixture library;
    // The library is empty: the name comes from the record passed in, which need not be one of the
    // library's own.
    QCOMPARE(library.open().displayName(record), shown);
}

void tst_LibraryModel::inboxIsNewestFirstAndSavedIsGrouped()
{
    LibraryFixture library;
    const ScreenshotRecord a = LibraryFixture::capture(library.uuid(1), at(10, 0), 1);
    // The test never writes this file. Grouping goes by the path in the record, so the record
    // still counts as saved.
    const ScreenshotRecord saved =
        LibraryFixture::saved(LibraryFixture::capture(library.uuid(2), at(10, 5), 2), u"/home/ann/Shots/B.png"_qs);
    const ScreenshotRecord c = LibraryFixture::capture(library.uuid(3), at(10, 0), 3);
    const ScreenshotRecord d = LibraryFixture::capture(library.uuid(4), at(10, 10), 4);
    library.seed({a, saved, c, d});
    LibraryModel &model = library.open();

    // d is the newest. a and c were both taken at 10:00 and come out in the order they have in the
    // document.
    QCOMPARE(ids(model.inboxRecords().toList()), ids({d, a, c}));
    QCOMPARE(model.savedGroups().size(), 1);
    QCOMPARE(model.savedGroups().first().folderPath, u"/home/ann/Shots"_qs);
    QCOMPARE(ids(model.savedGroups().first().records), ids({saved}));
    QCOMPARE(*model.record(library.uuid(3)), c);
    QVERIFY(!model.record(library.uuid(9)));
    QVERIFY(model.isInInbox(library.uuid(1)));
    QVERIFY(!model.isInInbox(library.uuid(2)));
    // An unknown id is not in the Inbox either, so a false answer does not by itself mean that the
    // record is saved.
    QVERIFY(!model.isInInbox(library.uuid(9)));
    QCOMPARE(model.originalURL(c), library.originals() + u'/' + c.storedFilename);

    // A reader keeps the Inbox it was given, as it was, after the records change.
    const RecordSelection before = model.inboxRecords();
    model.updateDraft(a.id, u"Draft"_qs, std::nullopt, LibraryModel::DraftDestination::unchanged());
    QCOMPARE(before.toList(), (QList<ScreenshotRecord>{d, a, c}));
    QCOMPARE(model.inboxRecords().at(1).name, u"Draft"_qs);
}

void tst_LibraryModel::observersHearOnlyRealChanges()
{
    LibraryFixture library;
    LibraryModel &model = library.open();
    QSignalSpy errorChanged(&model, &LibraryModel::presentedErrorChanged);
    QSignalSpy syncChanged(&model, &LibraryModel::syncsDeletionsWithFinderChanged);

    const PresentableError error(u"Screenshot Not Saved"_qs, u"The disk is full."_qs);
    model.setPresentedError(error);
    // Setting the same error object again is no change and must not bring the alert up twice.
    model.setPresentedError(error);
    QCOMPARE(errorChanged.count(), 1);
    // Errors are told apart by more than their text, so the same failure happening again is shown
    // again.
    model.setPresentedError(PresentableError(error.title, error.message)); // a new alert, same words
    QCOMPARE(errorChanged.count(), 2);
    model.setPresentedError(std::nullopt);
    model.setPresentedError(std::nullopt);
    // Clearing counts once. The second clearing finds nothing to clear and stays silent.
    QCOMPARE(errorChanged.count(), 3);

    const QString key = u"syncDeletionsWithFinder"_qs;
    // On is the value in effect with nothing stored, so setting it to true below changes nothing.
    QVERIFY(model.syncsDeletionsWithFinder());
    model.setSyncsDeletionsWithFinder(true);
    QCOMPARE(syncChanged.count(), 0);
    QVERIFY(!library.defaults->object(key).isValid()); // the current value is not stored back
    model.setSyncsDeletionsWithFinder(false);
    QCOMPARE(syncChanged.count(), 1);
    // Read through a new PreferenceStore, so it is the stored setting that is checked and not the
    // model's own copy.
    QVERIFY(!PreferenceStore(library.defaults).value(Preferences::syncDeletionsWithFinder));
    model.setSyncsDeletionsWithFinder(true);
    QCOMPARE(syncChanged.count(), 2);
    QVERIFY(PreferenceStore(library.defaults).value(Preferences::syncDeletionsWithFinder));
    // Going back to the default is a real change and is written out: the key stays, although its
    // value equals what an absent key would give.
    QVERIFY(library.defaults->object(key).isValid());
}

void tst_LibraryModel::everySubscriberHearsWhichRecordsChanged()
{
    LibraryFixture library;
    const ScreenshotRecord a = LibraryFixture::capture(library.uuid(1), at(10, 0), 1);
    const ScreenshotRecord b = LibraryFixture::capture(library.uuid(2), at(10, 1), 2);
    library.seed({a, b});
    LibraryModel &model = library.open();
    QSignalSpy added(&model, &LibraryModel::recordsAdded);
    QSignalSpy removed(&model, &LibraryModel::recordsRemoved);
    QSignalSpy updated(&model, &LibraryModel::recordsUpdated);
    // A second subscriber to each signal, as a second view would be.
    QStringList heard;
    QObject::connect(&model, &LibraryModel::recordsAdded, &model, [&] { heard << u"added"_qs; });
    QObject::connect(&model, &LibraryModel::recordsRemoved, &model, [&] { heard << u"removed"_qs; });
    QObject::connect(&model, &LibraryModel::recordsUpdated, &model, [&] { heard << u"updated"_qs; });
    // Takes the signal out of the spy as it reads the ids, so whatever is still in a spy at the
    // end was sent without being expected.
    const auto onlyIDs = [](QSignalSpy &spy) { return spy.takeFirst().at(0).value<QList<QUuid>>(); };

    model.updateDraft(a.id, u"Draft"_qs, std::nullopt, LibraryModel::DraftDestination::unchanged());
    QCOMPARE(onlyIDs(updated), QList<QUuid>{a.id});
    // Sets the text the record already has. A signal here would be left over in the updated spy
    // and add a second "updated" to heard.
    model.updateDraft(a.id, u"Draft"_qs, std::nullopt, LibraryModel::DraftDestination::unchanged()); // no change
    QCOMPARE(test::run(model.moveToTrash({b.id}, LibraryModel::RemovalReason::user)).removed, QList<QUuid>{b.id});
    QCOMPARE(onlyIDs(removed), QList<QUuid>{b.id});
    test::run(model.undoLastRemoval());
    // Undo is told as an addition with the same id, so a view needs no separate case for it.
    QCOMPARE(onlyIDs(added), QList<QUuid>{b.id});

    QCOMPARE(heard, (QStringList{u"updated"_qs, u"removed"_qs, u"added"_qs}));
    // Each spy held exactly the one signal taken from it above.
    QVERIFY(added.isEmpty() && removed.isEmpty() && updated.isEmpty());
}

// The class with Q_OBJECT is declared in a .cpp file, so its generated .moc has to be included
// after it, or the signal and slot code is missing at link time.
GLIMPSEHOLD_TEST_GUILESS_MAIN(tst_LibraryModel)
#include "tst_librarymodel.moc"
