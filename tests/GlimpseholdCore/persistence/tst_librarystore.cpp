/*
 * Runs the library store against real files in temporary folders and checks what a load reports,
 * what a later save may do and what is left on disk. In most tests a Library puts files in place,
 * a LibraryStore loads them, and the outcome, the file's bytes and the folder's entries are
 * compared. The load settles how saving goes on: a newer document makes the store read-only, an
 * unread one blocks it, and a damaged one is moved aside so that saving can continue. A store
 * holds the folder's lock while it lives, so tests end one store before opening the next. The last
 * tests give the load a LibraryPreread started earlier and check when its results may be used.
 */
#include "models/GlimpseholdError.h"
#include "persistence/LibraryDocument.h"
#include "persistence/LibraryFileError.h"
#include "persistence/LibraryStore.h"

#include "TestFiles.h"
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QUuid>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <sys/resource.h>
#include <unistd.h>

using namespace glimpsehold;
using namespace std::chrono_literals;

namespace {

// One record as versions 1 and 2 wrote it: no capture number, no source
// application, slashes unescaped, members in any order.
QByteArray olderDocument(int version)
{
    // Rows of the damage test replace exact pieces of this text, such as "note": "" with its
    // single space. If the spacing changes here, those replacements match nothing and the rows
    // silently test a sound document.
    return R"({"schemaVersion": )" + QByteArray::number(version) + R"(, "records": [
  {"id": "6f1c2a7e-0b3d-4c5e-9f10-a1b2c3d4e5f6", "createdAt": "2025-05-01T10:00:00Z",
   "origin": {"kind": "imported", "importedFromPath": "/home/ana/scan.png"},
   "storedFilename": "6F1C2A7E-0B3D-4C5E-9F10-A1B2C3D4E5F6.png", "pixelWidth": 640, "pixelHeight": 480,
   "name": "scan", "note": ""}]})";
}

// What olderDocument must decode to. The fields not set here, among them the note, rely on the
// defaults of ScreenshotRecord.
ScreenshotRecord olderRecord()
{
    ScreenshotRecord record;
    record.id = QUuid(u"{6f1c2a7e-0b3d-4c5e-9f10-a1b2c3d4e5f6}"_qs);
    record.createdAt = QDateTime(QDate(2025, 5, 1), QTime(10, 0), Qt::UTC);
    record.origin = ScreenshotOrigin::imported(u"/home/ana/scan.png"_qs);
    record.storedFilename = u"6F1C2A7E-0B3D-4C5E-9F10-A1B2C3D4E5F6.png"_qs;
    record.pixelWidth = 640;
    record.pixelHeight = 480;
    record.name = u"scan"_qs;
    return record;
}

// A library folder in a temporary folder, with the files a test puts there.
struct Library {
    // Must stay above directory: members are initialised in the order they are declared, and
    // directory takes its path from this one. The folder "Library" inside it does not exist until
    // a test or a store creates it.
    QTemporaryDir temporary;
    LibraryDirectory directory{temporary.path() + u"/Library"_qs};
    // The source of the stamp 2026-12-15T05-29-06Z in the expected file names; the 400
    // milliseconds do not appear in it.
    VirtualClock clock{QDateTime(QDate(2026, 12, 15), QTime(5, 29, 6, 400), Qt::UTC)};

    QString path(const QString &name) const { return directory.root() + u'/' + name; }

    // Creates the parent folders first, so a name like "library.json/inside" turns library.json
    // into a folder. A failed QVERIFY returns from this function alone, and the calling test runs
    // on although it is marked as failed.
    void write(const QString &name, const QByteArray &bytes) const
    {
        QDir().mkpath(QFileInfo(path(name)).path());
        QFile file(path(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // A file that is missing or cannot be opened reads as empty, so an empty result does not prove
    // that the file exists.
    QByteArray read(const QString &name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    /// What the folder holds besides the lock every loading store takes.
    QStringList entries() const
    {
        // Hidden entries are included so that a temporary file left by a save shows up. Sorting by
        // name puts "Originals" before "library.json", since capitals come first.
        QStringList names =
            QDir(directory.root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
        names.removeOne(u"library.lock"_qs);
        return names;
    }
};

// The process's address space now, in bytes (VmSize).
qint64 currentAddressSpace()
{
    QFile status(u"/proc/self/status"_qs);
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // The line reads like "VmSize:   2048 kB": dropping the 7 characters of the label and the
        // blanks leaves "2048", which times 1024 gives 2097152 bytes.
        if (line.startsWith("VmSize:"))
            return line.mid(7).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return 0;
}

// Gives the message of a failed save, or an empty string when the save succeeds, so comparing with
// an expected message also catches a save that should have been refused. Exceptions outside
// GlimpseholdError pass through.
QString saveFailure(LibraryStore &store, const QList<ScreenshotRecord> &records)
{
    try {
        store.save(records);
    } catch (const GlimpseholdError &error) {
        return error.message();
    }
    return {};
}

} // namespace

// Qt Test finds tests through the private slots, so a new one runs only if it is declared here.
class tst_LibraryStore : public QObject {
    Q_OBJECT
private slots:
    void choosesTheFolder_data();
    void choosesTheFolder();
    void namesTheFolderParts();
    void createsTheFoldersItNeeds();

    void startsEmptyWithoutADocument();
    void readsOlderVersionsAndRewritesThemOnlyOnSave_data();
    void readsOlderVersionsAndRewritesThemOnlyOnSave();
    void leavesANewerDocumentUntouched_data();
    void leavesANewerDocumentUntouched();
    void setsADamagedDocumentAside_data();
    void setsADamagedDocumentAside();
    void numbersDocumentsSetAsideInOneSecond();
    void blocksSavesWhileAnUnreadDocumentExists();
    void oneProcessAtATimeHasTheLibrary();
    void refusesADocumentItCannotHoldInMemory_data();
    void refusesADocumentItCannotHoldInMemory();
    void aFailedSaveKeepsThePreviousDocument();
    void savesAnEmptyLibrary();
    void aPrereadOnlyStandsInForTheFileAsItIsAtLoad();
    void aPrereadsRecordsAreTakenOnlyForTheVeryBytesItRead();
    void aPrereadsLookAtOriginalsHoldsWhileTheFolderIsAsListed();
};

void tst_LibraryStore::choosesTheFolder_data()
{
    // Expected paths are built from the current folder and home, so the rows hold for whichever
    // user runs them.
    const QString cwd = QDir::currentPath();
    const QString home = QDir::homePath();
    QTest::addColumn<QString>("value"); // of GLIMPSEHOLD_DATA_DIR; null: unset
    QTest::addColumn<QString>("root");
    const QString standard =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/GlimpseholdNative"_qs;
    QTest::newRow("unset") << QString() << standard;
    QTest::newRow("empty") << u""_qs << standard;
    QTest::newRow("absolute") << u"/srv/shots/"_qs << u"/srv/shots"_qs;
    // The path is expected in its shortest form: "a/.." cancels out and "." drops away, which
    // gives /srv/b/shots.
    QTest::newRow("parent components") << u"/srv/a/../b/./shots"_qs << u"/srv/b/shots"_qs;
    QTest::newRow("relative") << u"lib/../shots"_qs << cwd + u"/shots"_qs;
    QTest::newRow("tilde") << u"~"_qs << home;
    QTest::newRow("tilde path") << u"~/Shots/../Lib"_qs << home + u"/Lib"_qs;
    // Expects the account root to have its home at /root.
    QTest::newRow("another user's home") << u"~root/Lib"_qs << u"/root/Lib"_qs;
    // With no such user the tilde is an ordinary character, and the value becomes a path relative
    // to the current folder.
    QTest::newRow("unknown user") << u"~nobody-such-user/Lib"_qs << cwd + u"/~nobody-such-user/Lib"_qs;
    QTest::newRow("tilde inside") << u"/srv/~/Lib"_qs << u"/srv/~/Lib"_qs;
}

void tst_LibraryStore::choosesTheFolder()
{
    QFETCH(QString, value);
    QFETCH(QString, root);
    QProcessEnvironment environment;
    // A null value leaves the variable out altogether. The environment is passed as an object, so
    // the process's own is not changed.
    if (!value.isNull())
        environment.insert(u"GLIMPSEHOLD_DATA_DIR"_qs, value);
    QCOMPARE(LibraryDirectory::defaultDirectory(environment).root(), root);
}

void tst_LibraryStore::namesTheFolderParts()
{
    const LibraryDirectory directory(u"/srv/Lib/"_qs);
    // Equality must ignore how the path was spelled: the trailing slash and "x/.." both go.
    QCOMPARE(directory, LibraryDirectory(u"/srv/x/../Lib"_qs));
    QCOMPARE(directory.originals(), u"/srv/Lib/Originals"_qs);
    QCOMPARE(directory.trashing(), u"/srv/Lib/Trashing"_qs);
    QCOMPARE(directory.libraryFile(), u"/srv/Lib/library.json"_qs);
    QCOMPARE(directory.originalURL(olderRecord()), u"/srv/Lib/Originals/6F1C2A7E-0B3D-4C5E-9F10-A1B2C3D4E5F6.png"_qs);
    // The root folder already ends in a slash, and joining must not double it.
    QCOMPARE(LibraryDirectory(u"/"_qs).libraryFile(), u"/library.json"_qs);
}

void tst_LibraryStore::createsTheFoldersItNeeds()
{
    Library library;
    LibraryDirectory nested(library.temporary.path() + u"/a/b/Library"_qs);
    nested.createIfNeeded();
    nested.createIfNeeded(); // existing folders are fine
    QVERIFY(QFileInfo(nested.originals()).isDir());
    // Creating the library's folders does not include "Trashing".
    QVERIFY(!QFileInfo::exists(nested.trashing()));

    // a file standing where a folder must go
    library.write(u"Originals"_qs, "not a folder");
    // The write above has made the library folder with a plain file named "Originals" in it, so
    // creating the subfolder has to fail.
    try {
        library.directory.createIfNeeded();
        QFAIL("created a folder over a file");
    } catch (const LibraryFileError &error) {
        // the system's own words: "Not a directory." in English
        QCOMPARE(error.message(), u"The folder “Originals” couldn’t be created. "_qs + LibraryFileError::reason(ENOTDIR));
    }
}

void tst_LibraryStore::startsEmptyWithoutADocument()
{
    Library library;
    LibraryStore store(library.directory, library.clock);
    const LibraryStore::LoadOutcome outcome = store.load();
    QVERIFY(outcome.records.isEmpty());
    QCOMPARE(outcome.notice, std::nullopt);
    // Loading creates "Originals" but writes no document; library.json appears with the first
    // save.
    QCOMPARE(library.entries(), QStringList{u"Originals"_qs});
}

void tst_LibraryStore::readsOlderVersionsAndRewritesThemOnlyOnSave_data()
{
    QTest::addColumn<int>("version");
    QTest::newRow("1") << 1;
    QTest::newRow("2") << 2;
    QTest::newRow("3") << 3;
}

void tst_LibraryStore::readsOlderVersionsAndRewritesThemOnlyOnSave()
{
    QFETCH(int, version);
    Library library;
    library.write(u"library.json"_qs, olderDocument(version));
    LibraryStore store(library.directory, library.clock);
    const LibraryStore::LoadOutcome outcome = store.load();
    QCOMPARE(outcome.records, QList{olderRecord()});
    QCOMPARE(outcome.notice, std::nullopt);
    // Loading must leave the bytes as they were, old version number included. The file moves to
    // version 3 with the save below.
    QCOMPARE(library.read(u"library.json"_qs), olderDocument(version));

    store.save(outcome.records);
    const QByteArray written = library.read(u"library.json"_qs);
    // This compares with the encoder itself, so a change in its format would alter both sides and
    // pass. The literal pieces below pin the layout: two-space indent, createdAt first in a
    // record, escaped slashes and no final line break.
    QCOMPARE(written, (LibraryDocument{3, outcome.records}.encoded()));
    QVERIFY(written.startsWith("{\n  \"records\": [\n    {\n      \"createdAt\": \"2025-05-01T10:00:00Z\",\n"));
    QVERIFY(written.contains(R"("importedFromPath": "\/home\/ana\/scan.png")"));
    QVERIFY(written.endsWith("\n  ],\n  \"schemaVersion\": 3\n}"));
    QCOMPARE(library.entries(), (QStringList{u"Originals"_qs, u"library.json"_qs}));
}

void tst_LibraryStore::leavesANewerDocumentUntouched_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("notice");
    // The record has no member known from the older forms, so the version must decide before the
    // records are looked at.
    QTest::newRow("4") << QByteArray(R"({"schemaVersion": 4, "records": [{"new": "form"}]})")
                       << u"This library was written by a newer version of Glimpsehold (format 4). It has been left untouched; changes will not be saved."_qs;
    // The same shape with version 3 counts as damaged in the next table; here the higher number
    // makes it newer instead.
    QTest::newRow("99, no records") << QByteArray(R"({"schemaVersion": 99})")
                                    << u"This library was written by a newer version of Glimpsehold (format 99). It has been left untouched; changes will not be saved."_qs;
}

void tst_LibraryStore::leavesANewerDocumentUntouched()
{
    QFETCH(QByteArray, document);
    QFETCH(QString, notice);
    Library library;
    library.write(u"library.json"_qs, document);
    LibraryStore store(library.directory, library.clock);
    const LibraryStore::LoadOutcome outcome = store.load();
    QVERIFY(outcome.records.isEmpty());
    QCOMPARE(outcome.notice, notice);
    QVERIFY(store.isReadOnly());
    // Read-only and blocked are separate states with separate messages. The refused save must
    // leave the document's bytes unchanged, as checked next.
    QCOMPARE(saveFailure(store, {olderRecord()}),
             u"The library is read-only. It was created by a newer version of Glimpsehold."_qs);
    QCOMPARE(library.read(u"library.json"_qs), document);
    QCOMPARE(library.entries(), (QStringList{u"Originals"_qs, u"library.json"_qs}));
}

void tst_LibraryStore::setsADamagedDocumentAside_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::newRow("not JSON") << QByteArray("{\"schemaVersion\": 3, \"records\": [");
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("an array") << QByteArray("[]");
    // Versions below 1 are damage, not a newer format, so the document is moved aside where a
    // newer one would stay in place.
    QTest::newRow("version 0") << QByteArray(R"({"schemaVersion": 0, "records": []})");
    QTest::newRow("version -1") << QByteArray(R"({"schemaVersion": -1, "records": []})");
    QTest::newRow("version as text") << QByteArray(R"({"schemaVersion": "3", "records": []})");
    QTest::newRow("fractional version") << QByteArray(R"({"schemaVersion": 2.5, "records": []})");
    QTest::newRow("no version") << QByteArray(R"({"records": []})");
    QTest::newRow("no records") << QByteArray(R"({"schemaVersion": 3})");
    // One bad record condemns the whole document. If it were merely skipped, the next save would
    // write the library without it.
    QTest::newRow("one malformed record") << olderDocument(3).replace("\"note\": \"\"", "\"note\": 1");
    QTest::newRow("fractional seconds") << olderDocument(3).replace("10:00:00Z", "10:00:00.250Z");
    // Joined to the Originals folder, this name would lead out of the library, so the record is
    // refused when it is read.
    QTest::newRow("path outside Originals") << olderDocument(3).replace("\"6F1C2A7E-0B3D-4C5E-9F10-A1B2C3D4E5F6.png\"", "\"../../.bashrc\"");
}

void tst_LibraryStore::setsADamagedDocumentAside()
{
    QFETCH(QByteArray, document);
    Library library;
    library.write(u"library.json"_qs, document);
    LibraryStore store(library.directory, library.clock);
    const LibraryStore::LoadOutcome outcome = store.load();
    QVERIFY(outcome.records.isEmpty());
    QCOMPARE(outcome.notice,
             u"The library file was damaged and has been set aside as “library.damaged-2026-12-15T05-29-06Z.json”. Images in the Originals folder were not removed."_qs);
    // The document was renamed, not copied: library.json is gone, and its bytes are found
    // unchanged under the new name.
    QCOMPARE(library.entries(), (QStringList{u"Originals"_qs, u"library.damaged-2026-12-15T05-29-06Z.json"_qs}));
    QCOMPARE(library.read(u"library.damaged-2026-12-15T05-29-06Z.json"_qs), document);
    // The old bytes are kept under another name, so a save can no longer overwrite them and is
    // allowed.
    QVERIFY(!store.isReadOnly());
    QVERIFY(!store.isBlocked());
    store.save({olderRecord()}); // a fresh document
    QCOMPARE(library.read(u"library.json"_qs), (LibraryDocument{3, {olderRecord()}}.encoded()));
}

void tst_LibraryStore::numbersDocumentsSetAsideInOneSecond()
{
    Library library;
    QStringList notices;
    // The clock stands at 6.400, 6.500 and 6.600 seconds in the three rounds, so all get the same
    // stamp and the number must tell them apart. Each round's store ends with the round and frees
    // the lock for the next.
    for (int i = 0; i < 3; ++i) {
        library.write(u"library.json"_qs, "damaged " + QByteArray::number(i));
        LibraryStore store(library.directory, library.clock);
        // Takes the file name out of the notice: what follows the opening quote, then what
        // precedes the closing one.
        notices << store.load().notice.value_or(QString()).section(u'“', 1).section(u'”', 0, 0);
        library.clock.advance(100ms);
    }
    QCOMPARE(notices, (QStringList{u"library.damaged-2026-12-15T05-29-06Z.json"_qs,
                                   u"library.damaged-2026-12-15T05-29-06Z-2.json"_qs,
                                   u"library.damaged-2026-12-15T05-29-06Z-3.json"_qs}));
    // The count starts at 0, so the second file holds "damaged 1". A later file must not replace
    // an earlier one.
    QCOMPARE(library.read(u"library.damaged-2026-12-15T05-29-06Z-2.json"_qs), "damaged 1");
}

void tst_LibraryStore::blocksSavesWhileAnUnreadDocumentExists()
{
    const QString blocked = u"The library could not be saved. The library could not be opened, so changes are not saved."_qs;
    { // the document cannot be read: a folder stands in its place
        Library library;
        library.write(u"library.json/inside"_qs, "x");
        LibraryStore store(library.directory, library.clock);
        QVERIFY_THROWS_EXCEPTION(LibraryFileError, store.load());
        QVERIFY(store.isBlocked());
        QVERIFY(!store.isReadOnly());
        QCOMPARE(saveFailure(store, {olderRecord()}), blocked);
        QCOMPARE(library.read(u"library.json/inside"_qs), "x");
    }
    { // a device that never ends stands in its place
        Library library;
        // QFile::link does not create parent folders, so the library folder has to exist first.
        library.directory.createIfNeeded();
        // Reading to the end of this device would never finish, so the store has to see what kind
        // of file it is before reading it whole.
        QVERIFY(QFile::link(u"/dev/zero"_qs, library.path(u"library.json"_qs)));
        LibraryStore store(library.directory, library.clock);
        try {
            (void)store.load();
            QFAIL("read a device as the document");
        } catch (const LibraryFileError &error) {
            QCOMPARE(error.message(), u"The file “library.json” couldn’t be read. It is not a regular file."_qs);
        }
        QCOMPARE(saveFailure(store, {}), blocked);
        // The link is still in place, neither renamed as damaged nor replaced by a save.
        QCOMPARE(QFileInfo(library.path(u"library.json"_qs)).symLinkTarget(), u"/dev/zero"_qs);
    }
    { // the folders cannot be created, and a document exists
        Library library;
        library.write(u"library.json"_qs, olderDocument(3));
        library.write(u"Originals"_qs, "a file");
        LibraryStore store(library.directory, library.clock);
        QVERIFY_THROWS_EXCEPTION(LibraryFileError, store.load());
        QVERIFY(store.isBlocked());
        QFile::remove(library.path(u"Originals"_qs)); // even once the cause is gone
        QCOMPARE(saveFailure(store, {}), blocked);
        QCOMPARE(library.read(u"library.json"_qs), olderDocument(3));
    }
    { // the same failure without a document blocks nothing
        // With no document there are no unread records to lose, so the store stays usable. Once
        // the obstacle is gone, the save creates what it needs.
        Library library;
        library.write(u"Originals"_qs, "a file");
        LibraryStore store(library.directory, library.clock);
        QVERIFY_THROWS_EXCEPTION(LibraryFileError, store.load());
        QVERIFY(!store.isBlocked());
        QFile::remove(library.path(u"Originals"_qs));
        store.save({olderRecord()});
        QCOMPARE(library.read(u"library.json"_qs), (LibraryDocument{3, {olderRecord()}}.encoded()));
    }
}

// The lock lives in the library folder: two launches with different runtime
// folders still meet there. Each store opens the lock file on its own, as
// another process would.
void tst_LibraryStore::oneProcessAtATimeHasTheLibrary()
{
    Library library;
    library.write(u"library.json"_qs, olderDocument(3));
    // Held by pointer so that the test can end this store, and with it the lock, at a chosen
    // moment.
    auto first = std::make_unique<LibraryStore>(library.directory, library.clock);
    first->take(); // taken before the load, which keeps it
    QCOMPARE(first->load().records, QList<ScreenshotRecord>{olderRecord()});

    LibraryStore second(library.directory, library.clock);
    QVERIFY_THROWS_EXCEPTION(LibraryFileError, second.take());
    // A failed take blocks the store at once, even before a load is tried.
    QVERIFY(second.isBlocked());
    try {
        (void)second.load();
        QFAIL("a second store opened a library in use");
    } catch (const LibraryFileError &error) {
        QCOMPARE(error.message(), u"The library “Library” is in use by another copy of Glimpsehold. "
                                  u"Quit it, then open Glimpsehold again."_qs);
    }
    QVERIFY(second.isBlocked());
    QCOMPARE(saveFailure(second, {}),
             u"The library could not be saved. The library could not be opened, so changes are not saved."_qs);
    QCOMPARE(library.read(u"library.json"_qs), olderDocument(3));
    ScreenshotRecord another = olderRecord();
    another.id = QUuid(u"{0d6f9a2b-3c4d-4e5f-8a9b-0c1d2e3f4a5b}"_qs);
    another.storedFilename = u"0D6F9A2B-3C4D-4E5F-8A9B-0C1D2E3F4A5B.png"_qs;
    // The failed attempts of the second store do not disturb the first, which can still save. The
    // two records written here are what the later stores must find.
    first->save({olderRecord(), another});

    // The first goes (however it ends, the system lets go of its lock): the next one opens.
    first.reset();
    // Each call opens a store of its own and ends it on return, so the lock is free again for the
    // next call. Two records show that the current document was read.
    const auto opens = [&] {
        LibraryStore next(library.directory, library.clock);
        return next.load().records.size() == 2 && !next.isBlocked();
    };
    QVERIFY(opens());

    // A lock file left damaged, or a link planted in its place, keeps no one out
    // and is never followed.
    const QString lock = library.path(u"library.lock"_qs);
    library.write(u"library.lock"_qs, "\xff garbage");
    QVERIFY(opens());
    QVERIFY(QFile::remove(lock));
    // Writing through this link would damage the document itself, so its bytes are compared before
    // and after. The link must also be gone from the lock's place at the end.
    QVERIFY(QFile::link(library.path(u"library.json"_qs), lock));
    const QByteArray document = library.read(u"library.json"_qs);
    QVERIFY(opens());
    QCOMPARE(library.read(u"library.json"_qs), document);
    QVERIFY(!QFileInfo(lock).isSymLink());
}

void tst_LibraryStore::refusesADocumentItCannotHoldInMemory_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<qint64>("memoryLimit"); // address space left to the process; 0: no limit
    QTest::addColumn<QString>("reason");
    // The cast comes before the shift because 64 << 30 does not fit an int; as a qint64 it is
    // 68719476736 bytes.
    QTest::newRow("a sparse 64 GB file") << (qint64(64) << 30) << qint64(0)
                                         << u"At 64.0 GB it is larger than the 1 GB a library can be, so it was left as it is."_qs;
    // 300 MB is within the 1 GB limit, so the size alone does not refuse it. The 100 MB of address
    // space left cannot hold it, so the reading itself has to fail.
    QTest::newRow("out of memory") << (qint64(300) << 20) << (qint64(100) << 20)
                                   << u"There isn’t enough memory to read it."_qs;
}

// Refused, never set aside and never replaced: it may hold every record.
void tst_LibraryStore::refusesADocumentItCannotHoldInMemory()
{
    QFETCH(qint64, size);
    QFETCH(qint64, memoryLimit);
    QFETCH(QString, reason);
#if defined(__SANITIZE_ADDRESS__)
    if (memoryLimit != 0)
        QSKIP("AddressSanitizer reserves more address space than any limit leaves");
#endif
    Library library;
    library.write(u"library.json"_qs, olderDocument(3));
    QFile document(library.path(u"library.json"_qs));
    // Growing the file adds zeros after the old text, so its first bytes can still be recognised
    // below.
    QVERIFY(document.resize(size)); // sparse: costs nothing on disk

    LibraryStore store(library.directory, library.clock);
    QString failure;
    {
        rlimit saved{};
        if (memoryLimit != 0) {
            QVERIFY(::getrlimit(RLIMIT_AS, &saved) == 0);
            rlimit tight = saved;
            // The limit counts the whole process, so what is in use now is added: with 500 MB in
            // use and 100 MB to spare it becomes 600 MB. The hard limit stays as it was, because
            // an ordinary process could not raise it again.
            tight.rlim_cur = rlim_t(currentAddressSpace() + memoryLimit);
            QVERIFY(::setrlimit(RLIMIT_AS, &tight) == 0);
        }
        // The limit must be lifted whatever the load throws. An exception of another type is kept
        // as text too and then fails the comparison below.
        try {
            (void)store.load();
        } catch (const LibraryFileError &error) {
            failure = error.message();
        } catch (const std::exception &error) {
            failure = QString::fromUtf8(error.what());
        }
        // Restored before the checks, since they and the tests that follow need memory of their
        // own.
        if (memoryLimit != 0)
            QVERIFY(::setrlimit(RLIMIT_AS, &saved) == 0);
    }
    QCOMPARE(failure, u"The file “library.json” couldn’t be read. "_qs + reason);
    QVERIFY(store.isBlocked());
    QCOMPARE(saveFailure(store, {olderRecord()}),
             u"The library could not be saved. The library could not be opened, so changes are not saved."_qs);
    QCOMPARE(QFileInfo(library.path(u"library.json"_qs)).size(), size);
    // Reads the first 20 bytes directly; library.read would try to load the whole file, up to 64
    // GB.
    QVERIFY(document.open(QIODevice::ReadOnly));
    QCOMPARE(document.read(20), olderDocument(3).left(20));
    QCOMPARE(library.entries(), (QStringList{u"Originals"_qs, u"library.json"_qs}));
}

void tst_LibraryStore::aFailedSaveKeepsThePreviousDocument()
{
    Library library;
    library.write(u"library.json"_qs, olderDocument(2));
    LibraryStore store(library.directory, library.clock);
    const QList<ScreenshotRecord> records = store.load().records;

    // The load has just created this folder. Putting a file in its place makes the save fail on
    // its own attempt to create it.
    QDir(library.path(u"Originals"_qs)).removeRecursively();
    library.write(u"Originals"_qs, "a file");
    QCOMPARE(saveFailure(store, {}),
             u"The library could not be saved. The folder “Originals” couldn’t be created. "_qs
                 + LibraryFileError::reason(ENOTDIR));
    QFile::remove(library.path(u"Originals"_qs));

    ScreenshotRecord unwritable = records.first();
    // This failure comes from the record itself: the folder is in order again, and the name would
    // lead out of it.
    unwritable.storedFilename = u"../outside.png"_qs;
    QCOMPARE(saveFailure(store, {unwritable}),
             u"The library could not be saved. “storedFilename” is not a single file name."_qs);
    // Still the version 2 text after two failed saves, and the listing shows no half-written file
    // beside it.
    QCOMPARE(library.read(u"library.json"_qs), olderDocument(2));
    QCOMPARE(library.entries(), (QStringList{u"Originals"_qs, u"library.json"_qs}));
}

void tst_LibraryStore::savesAnEmptyLibrary()
{
    Library library;
    LibraryStore store(library.directory, library.clock);
    (void)store.load();
    store.save({});
    // An empty list is written as [] on one line, without a line break between the brackets.
    QCOMPARE(library.read(u"library.json"_qs), "{\n  \"records\": [],\n  \"schemaVersion\": 3\n}");
}

void tst_LibraryStore::aPrereadOnlyStandsInForTheFileAsItIsAtLoad()
{
    Library library;
    ScreenshotRecord first = olderRecord();
    {
        // The block ends this store before the next one needs the lock.
        LibraryStore store(library.directory, library.clock);
        (void)store.load();
        store.save({first});
    }
    // Unchanged since the preread: its records.
    {
        LibraryStore store(library.directory, library.clock);
        const LibraryStore::LoadOutcome outcome = store.load(LibraryPreread::start(library.directory));
        QCOMPARE(outcome.records, QList{first});
    }

    // Written again after the preread began: whichever bytes it read, the
    // load gives the records the file holds now.
    const std::shared_ptr<LibraryPreread> stale = LibraryPreread::start(library.directory);
    ScreenshotRecord renamed = first;
    renamed.name = u"renamed"_qs;
    {
        LibraryStore store(library.directory, library.clock);
        (void)store.load();
        store.save({renamed});
    }
    {
        LibraryStore store(library.directory, library.clock);
        QCOMPARE(store.load(stale).records, QList{renamed});
    }

    // A damaged document read ahead is still set aside by the load, with its notice.
    library.write(u"library.json"_qs, "{ not json");
    LibraryStore store(library.directory, library.clock);
    const LibraryStore::LoadOutcome outcome = store.load(LibraryPreread::start(library.directory));
    QVERIFY(outcome.records.isEmpty());
    QVERIFY(outcome.notice && outcome.notice->contains(u"set aside"_qs));
    QVERIFY(!QFileInfo::exists(library.path(u"library.json"_qs)));
}

// The file is compared a piece at a time: a difference anywhere, or in
// length, is one.
void tst_LibraryStore::aPrereadsRecordsAreTakenOnlyForTheVeryBytesItRead()
{
    Library library;
    QList<ScreenshotRecord> many;
    // So many records make the file longer than 196608 bytes, as checked below, so that a change
    // can lie far from the start.
    for (int i = 0; i < 1200; ++i) {
        ScreenshotRecord record = olderRecord();
        record.id = QUuid::createUuid();
        record.storedFilename = record.id.toString(QUuid::WithoutBraces).toUpper() + u".png"_qs;
        // Padding to four digits, as in "name 0007", makes each name nine characters long. The
        // replacements below therefore keep the file's length, and only its content differs.
        record.name = u"name %1"_qs.arg(i, 4, 10, QChar(u'0'));
        many << record;
    }
    {
        LibraryStore store(library.directory, library.clock);
        (void)store.load();
        store.save(many);
    }
    const QByteArray bytes = library.read(u"library.json"_qs);
    QVERIFY(bytes.size() > 3 * 64 * 1024);
    QByteArray lateChange = bytes;
    lateChange.replace(bytes.lastIndexOf("name 1199"), 9, "name 9999");
    QByteArray earlyChange = bytes;
    earlyChange.replace(bytes.indexOf("name 0000"), 9, "name 9999");
    const std::pair<const char *, QByteArray> files[] = {
        {"the same bytes", bytes},     {"a change late in it", lateChange}, {"a change early in it", earlyChange},
        {"one byte more", bytes + ' '}, {"one byte less", bytes.chopped(1)}, {"empty", {}}};
    for (const auto &[what, contents] : files) {
        // Compared with a file of its own: the preread read the document as it is.
        library.write(u"compared.json"_qs, contents);
        // A new preread is started for each case, and it reads library.json; the changed bytes are
        // in compared.json.
        const std::optional<QList<ScreenshotRecord>> taken =
            LibraryPreread::start(library.directory)->takeIfFileHoldsWhatWasRead(library.path(u"compared.json"_qs));
        // Only the first case equals the original bytes, so it alone may give records.
        QVERIFY2(taken.has_value() == (contents == bytes), what);
        if (taken)
            QCOMPARE(*taken, many);
    }
    // A file that is not there counts as different and does not throw.
    QVERIFY(!LibraryPreread::start(library.directory)->takeIfFileHoldsWhatWasRead(library.path(u"missing.json"_qs)));
}

// The preread also lists "Originals" and looks its names up in the records it
// read. The load takes that look only with those records, and only while the
// folder is as it was listed: what changed meanwhile is listed again.
void tst_LibraryStore::aPrereadsLookAtOriginalsHoldsWhileTheFolderIsAsListed()
{
    Library library;
    const ScreenshotRecord known = olderRecord();
    {
        LibraryStore store(library.directory, library.clock);
        (void)store.load();
        store.save({known});
    }
    // Differs from the known record's name in its last digit, 7 for 6, and has the form of a
    // leftover: a dot, an id and ".tmp". The name ".other" is hidden too but must not be reported.
    const QString hidden = u".6F1C2A7E-0B3D-4C5E-9F10-A1B2C3D4E5F7.tmp"_qs;
    for (const QString &name : {known.storedFilename, u"B.png"_qs, u"A.png"_qs, hidden, u".other"_qs})
        library.write(u"Originals/"_qs + name, "png");
    QVERIFY(QFile::link(library.path(u"Originals/A.png"_qs), library.path(u"Originals/C.png"_qs)));
    // A folder with an image's name must not be listed as an image, while the link C.png is.
    QVERIFY(QDir().mkpath(library.path(u"Originals/D.png"_qs)));
    // Adding or removing an entry updates the folder's own date, so this has to run after the
    // files are put in place. An old date lets a later change show.
    const auto settle = [&] { QVERIFY(test::dateBackAnHour(library.directory.originals())); };
    const QString document = library.directory.libraryFile();

    settle();
    std::shared_ptr<LibraryPreread> preread = LibraryPreread::start(library.directory);
    // The records are taken first, because the look is given out only after they were accepted.
    QCOMPARE(preread->takeIfFileHoldsWhatWasRead(document), QList{known});
    const std::optional<UnrecordedOriginals> look = preread->takeUnrecordedOriginals();
    QVERIFY(look);
    // The known record's file is left out, and the rest is in name order although B.png was
    // written before A.png.
    QCOMPARE(look->images, (QStringList{u"A.png"_qs, u"B.png"_qs, u"C.png"_qs}));
    QCOMPARE(look->leftovers, QList<QByteArray>{hidden.toUtf8()});
    QVERIFY(!preread->takeUnrecordedOriginals()); // taken

    // An entry added or removed after the listing.
    for (const auto &change : std::initializer_list<std::function<void()>>{
             [&] { library.write(u"Originals/E.png"_qs, "png"); },
             [&] { QVERIFY(QFile::remove(library.path(u"Originals/E.png"_qs))); }}) {
        settle();
        preread = LibraryPreread::start(library.directory);
        QVERIFY(preread->takeIfFileHoldsWhatWasRead(document));
        change();
        QVERIFY(!preread->takeUnrecordedOriginals());
    }
    // Entries changed just before the listing: they may change again unseen.
    library.write(u"Originals/E.png"_qs, "png");
    preread = LibraryPreread::start(library.directory);
    QVERIFY(preread->takeIfFileHoldsWhatWasRead(document));
    QVERIFY(!preread->takeUnrecordedOriginals());
    // Records that were not taken (the file differs): the look was not of the records loaded.
    settle();
    preread = LibraryPreread::start(library.directory);
    // Written beside "Originals", not in it, so the folder's date stays settled and the refusal
    // comes from the records alone.
    library.write(u"compared.json"_qs, "{}");
    QVERIFY(!preread->takeIfFileHoldsWhatWasRead(library.path(u"compared.json"_qs)));
    QVERIFY(!preread->takeUnrecordedOriginals());
    settle();
    // Here the records were not asked for at all, which withholds the look just as a failed
    // comparison does.
    QVERIFY(!LibraryPreread::start(library.directory)->takeUnrecordedOriginals());
}

GLIMPSEHOLD_TEST_GUILESS_MAIN(tst_LibraryStore)
#include "tst_librarystore.moc"
