/*
 * Takes a library model through the ways images and drafts enter it: captures, file imports,
 * recovery at launch and edits to a draft, and one way out, a copy to the clipboard. A test
 * typically has a fixture prepare the folder and document, loads a model from them with open(),
 * makes a call, then checks the records in memory, the files in the originals folder and the
 * document. Blocking the document makes a save fail, and it is done after open() so that loading
 * still succeeds. Coroutines are run to their end with test::run, and waits pass on the fixture's
 * own clock.
 */
#include "LibraryFixture.h"
#include "ModelChecks.h"
#include "TestMain.h"

#include "TestSupport.h"

#include "models/DefaultNames.h"
#include "persistence/LibraryMigrator.h"
#include "services/library/DraftSaver.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

#include <atomic>
#include <optional>
#include <vector>

using namespace glimpsehold;
using test::at;
using test::failureOf;
using test::filesIn;
using test::LibraryFixture;
using test::readFile;

namespace {

// The default size is what the tests look for later as pixelWidth 40 and pixelHeight 30, so
// changing it here breaks those checks.
QImage screen(int width = 40, int height = 30)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(QColor(20, 120, 200));
    return image;
}

// Runs a capture to its end and gives back the error it threw, or nullopt when it went through.
// Callers must test the result before they read the kind.
std::optional<GlimpseholdError> captureFailure(LibraryModel &model, const QDateTime &date)
{
    return failureOf(
        [&] { test::run(model.addCapture(screen(), CaptureMode::window, std::nullopt, date)); });
}

} // namespace

class tst_LibraryIntake : public QObject {
    Q_OBJECT
private slots:
    void captureIsWrittenNumberedAndReported();
    void aCapturesPixelsGoBeforeItsRecordIsAnnounced();
    void capturesWrittenTogetherGetTheirOwnNumbers();
    void freedHighestNumberIsTakenAgain();
    void captureThatCannotBeRecordedReturnsAtTheNextLaunch();
    void readOnlyLibraryRefusesEveryWrite();
    void importReportsWhatFailed_data();
    void importReportsWhatFailed();
    void importCopiesOffTheGuiThreadAndCountsItsFiles();
    void longImportIsRecordedInBatches();
    void batchTheDocumentRefusesEndsTheImport();
    void largePicturesReturnAtLaunch();
    void draftUpdate_data();
    void draftUpdate();
    void draftsAreKeptOnlyForInboxRecords();
    void draftsAreWrittenOnceTypingPauses();
    void copyPutsTheLibraryImageOnTheClipboard();
};

void tst_LibraryIntake::captureIsWrittenNumberedAndReported()
{
    LibraryFixture library;
    LibraryModel &model = library.open();
    QList<QUuid> added;
    QObject::connect(&model, &LibraryModel::recordsAdded, &model, [&](const QList<QUuid> &ids) { added << ids; });
    const SourceApp app{u"Files"_qs, u"org.gnome.Nautilus"_qs};
    // The extra 250 ms show that fractions of a second are dropped: 10:00:00.250 goes in and the
    // record must say 10:00:00, so it equals what a later launch reads back.
    const QDateTime taken = at(10, 0).addMSecs(250);

    const ScreenshotRecord first = test::run(model.addCapture(screen(), CaptureMode::area, app, taken));
    QCOMPARE(first.captureNumber, 1);
    QCOMPARE(model.displayName(first), u"Capture 01"_qs);
    // The file is named after the record's id and not after its display name. Recovery at launch
    // depends on this to give a file without a record its old id.
    QCOMPARE(first.storedFilename, LibraryFixture::idText(first.id) + u".png"_qs);
    QCOMPARE(first.createdAt, at(10, 0)); // as the document keeps it
    QCOMPARE(first.origin, ScreenshotOrigin::captured(CaptureMode::area));
    QCOMPARE(first.sourceApp, app);
    QCOMPARE(first.pixelWidth, 40);
    QCOMPARE(first.pixelHeight, 30);
    QVERIFY(first.name.isEmpty() && first.note.isEmpty() && first.isInInbox());
    QCOMPARE(QImage(model.originalURL(first)).size(), QSize(40, 30));
    QCOMPARE(added, QList{first.id});
    QCOMPARE(model.records(), QList{first});

    const ScreenshotRecord second = test::run(model.addCapture(screen(), CaptureMode::window, std::nullopt, at(10, 1)));
    QCOMPARE(second.captureNumber, 2);
    // An exact count: anything left beside the two images in the originals folder would make it
    // three.
    QCOMPARE(filesIn(library.originals()).size(), 2); // no temporary file left
    // Copied first, because the library is opened again on the next line and the comparison must
    // not read through the earlier model.
    const QList<ScreenshotRecord> before = model.records();
    QCOMPARE(library.open().records(), before);
}

void tst_LibraryIntake::aCapturesPixelsGoBeforeItsRecordIsAnnounced()
{
    // Its text is read once it is announced: a screen's grab must not be
    // held beside that reading.
    LibraryFixture library;
    LibraryModel &model = library.open();
    // 40 x 30 pixels at 4 bytes each are 4800 bytes. QImage uses this buffer without copying it,
    // so the vector and the flag are declared before the image and outlive it. The cleanup
    // function runs when the last QImage sharing the buffer is gone.
    std::vector<uchar> pixels(40 * 30 * 4, 0x80);
    std::atomic<bool> freed = false;
    QImage image(pixels.data(), 40, 30, 40 * 4, QImage::Format_RGB32,
                 [](void *flag) { static_cast<std::atomic<bool> *>(flag)->store(true); }, &freed);
    // Optional, so that a signal that never came (nullopt) is told apart from one that came while
    // the pixels were still held (false).
    std::optional<bool> freedWhenAnnounced;
    QObject::connect(&model, &LibraryModel::recordsAdded, &model, [&] { freedWhenAnnounced = freed.load(); });
    // The exchange leaves a null image behind in this test. Passing a plain copy would keep the
    // buffer shared from here, and the flag would stay false whatever the model did.
    const ScreenshotRecord record =
        test::run(model.addCapture(std::exchange(image, QImage()), CaptureMode::area, std::nullopt, at(10, 0)));
    QCOMPARE(freedWhenAnnounced, std::optional(true));
    QCOMPARE(record.pixelWidth, 40);
    QCOMPARE(record.pixelHeight, 30);
    QCOMPARE(QImage(model.originalURL(record)).size(), QSize(40, 30));
}

void tst_LibraryIntake::capturesWrittenTogetherGetTheirOwnNumbers()
{
    LibraryFixture library;
    LibraryModel &model = library.open();
    // Both are being encoded at once; each is numbered when its write is done.
    QCoro::Task<ScreenshotRecord> one = model.addCapture(screen(), CaptureMode::area, std::nullopt, at(10, 0));
    // 800 x 600 against 40 x 30: the two writes are of very different size, and either may finish
    // first.
    QCoro::Task<ScreenshotRecord> two = model.addCapture(screen(800, 600), CaptureMode::area, std::nullopt, at(10, 0));
    const ScreenshotRecord a = test::run(std::move(one));
    const ScreenshotRecord b = test::run(std::move(two));
    // Compared as a set, since it is not fixed which capture gets 1. If both got the same number
    // the set would shrink to one element and the check would fail.
    QCOMPARE(QSet<qint64>({*a.captureNumber, *b.captureNumber}), QSet<qint64>({1, 2}));
    QCOMPARE(model.records().size(), 2);
}

void tst_LibraryIntake::freedHighestNumberIsTakenAgain()
{
    LibraryFixture library;
    // Captures 1 to 4, the one numbered 4 removed.
    library.seed({LibraryFixture::capture(library.uuid(1), at(9, 0), 1),
                  LibraryFixture::capture(library.uuid(2), at(9, 1), 2),
                  LibraryFixture::capture(library.uuid(3), at(9, 2), 3)});
    LibraryModel &model = library.open();
    // The number comes from the records that are present: the highest is 3, so the next is 4. A
    // counter that remembered the removed capture would give 5.
    const ScreenshotRecord next = test::run(model.addCapture(screen(), CaptureMode::area, std::nullopt, at(10, 0)));
    QCOMPARE(next.captureNumber, 4);
}

void tst_LibraryIntake::captureThatCannotBeRecordedReturnsAtTheNextLaunch()
{
    LibraryFixture library;
    LibraryModel &model = library.open();
    bool told = false;
    QObject::connect(&model, &LibraryModel::recordsAdded, &model, [&] { told = true; });
    QSignalSpy recordsChanged(&model, &LibraryModel::recordsChanged);
    // From here the image can still be written to the originals folder, but the record cannot be
    // saved in the document.
    library.blockDocument();

    const std::optional<GlimpseholdError> failure = captureFailure(model, at(10, 0));
    QVERIFY(failure);
    QCOMPARE(failure->kind(), GlimpseholdError::Kind::captureNotRecorded);
    // The image stays on disk although its record was refused, and the error names its path. A
    // failed import differs: its copies are removed.
    const QStringList files = filesIn(library.originals());
    QCOMPARE(files.size(), 1);
    QCOMPARE(failure->path(), library.originals() + u'/' + files.first());
    QVERIFY(model.records().isEmpty());
    // Neither signal may fire, since memory must look as if the capture had never been made.
    QCOMPARE(recordsChanged.count(), 0);
    QVERIFY(!told);

    library.unblockDocument();
    // Opening again finds a file that no record names, and makes a record for it.
    LibraryModel &relaunched = library.open();
    QCOMPARE(relaunched.presentedError()->message, u"Recovered 1 screenshot into the Inbox."_qs);
    QCOMPARE(relaunched.records().size(), 1);
    const ScreenshotRecord back = relaunched.records().first();
    // The id is read back from the filename, so the recovered record still matches the file it
    // belongs to.
    QCOMPARE(LibraryFixture::idText(back.id) + u".png"_qs, files.first());
    // The recovered record gets a name made from its creation date in the system time zone, while
    // a normal capture is stored with an empty name.
    QCOMPARE(back.name, DefaultNames::screenshot(back.createdAt, QTimeZone::systemTimeZone()));
    // The failed attempt used up no number, so the recovered capture is still the first.
    QCOMPARE(back.captureNumber, 1);
    QCOMPARE(back.pixelWidth, 40);
}

void tst_LibraryIntake::readOnlyLibraryRefusesEveryWrite()
{
    LibraryFixture library;
    // Schema version 4 is above what the model can write, which makes it open the library
    // read-only. The exact bytes are kept for the comparison at the end.
    const QByteArray newer = "{\"records\": [], \"schemaVersion\": 4}";
    library.writeDocument(newer);
    const QString source = library.dir.path() + u"/Photo.png"_qs;
    QVERIFY(LibraryFixture::writeImage(source));
    LibraryModel &model = library.open();
    // Clears whatever opening the library reported, so that the error read after the import can
    // only come from the import.
    model.setPresentedError(std::nullopt);

    const std::optional<GlimpseholdError> capture = captureFailure(model, at(10, 0));
    QCOMPARE(capture->kind(), GlimpseholdError::Kind::libraryReadOnly);
    QCOMPARE(capture->message(), GlimpseholdError::libraryReadOnly(u"It was created by a newer version of Glimpsehold."_qs).message());

    // An import does not throw when it is refused, as a capture does: it returns an empty list and
    // puts the reason into presentedError.
    QVERIFY(test::run(model.importImages({source})).isEmpty());
    QCOMPARE(model.presentedError()->title, u"Import Unavailable"_qs);
    QCOMPARE(model.presentedError()->message, capture->message());

    // The library holds no record at all, yet the error is libraryReadOnly and not
    // recordUnavailable. The read-only check must therefore come before the record is looked up.
    const std::optional<GlimpseholdError> draft = failureOf(
        [&] { model.updateDraft(library.uuid(1), u"Name"_qs, std::nullopt, LibraryModel::DraftDestination::unchanged()); });
    QCOMPARE(draft->kind(), GlimpseholdError::Kind::libraryReadOnly);

    QVERIFY(filesIn(library.originals()).isEmpty());
    // Compared byte by byte: even writing the same content in another layout would count as a
    // change to a document this model must not touch.
    QCOMPARE(library.document(), newer);
}

void tst_LibraryIntake::importReportsWhatFailed_data()
{
    QTest::addColumn<QStringList>("files"); // made in a source folder; .txt files hold text
    QTest::addColumn<bool>("documentBlocked");
    QTest::addColumn<int>("added");
    QTest::addColumn<QString>("title"); // empty: no notice
    // One entry for each line of the message, in order, holding a piece of text that line must
    // contain. Empty when no notice is expected.
    QTest::addColumn<QStringList>("messagesNaming");

    // The upper-case suffix shows that case does not keep an image from being imported.
    QTest::newRow("all good") << QStringList{u"Photo.PNG"_qs, u"Shot.jpg"_qs} << false << 2 << QString()
                              << QStringList();
    QTest::newRow("one text file among three") << QStringList{u"a.png"_qs, u"notes.txt"_qs, u"c.png"_qs} << false
                                               << 2 << u"Some Images Were Not Imported"_qs
                                               << QStringList{u"notes.txt"_qs};
    QTest::newRow("only a text file") << QStringList{u"notes.txt"_qs} << false << 0 << u"Import Failed"_qs
                                      << QStringList{u"notes.txt"_qs};
    // Nothing at all was imported, though there is one message for two files.
    QTest::newRow("document cannot be written") << QStringList{u"a.png"_qs, u"b.png"_qs} << true << 0
                                                << u"Import Failed"_qs << QStringList{u"library"_qs};
    // Two causes give two lines, the file's own first and the save's after it. Swapping them in
    // the model breaks this row.
    QTest::newRow("text file and document cannot be written")
        << QStringList{u"a.png"_qs, u"notes.txt"_qs} << true << 0 << u"Import Failed"_qs
        << QStringList{u"notes.txt"_qs, u"library"_qs};
}

void tst_LibraryIntake::importReportsWhatFailed()
{
    QFETCH(QStringList, files);
    QFETCH(bool, documentBlocked);
    QFETCH(int, added);
    QFETCH(QString, title);
    QFETCH(QStringList, messagesNaming);

    LibraryFixture library;
    QStringList paths;
    for (const QString &name : files) {
        const QString path = library.dir.path() + u"/Source/"_qs + name;
        // The suffix in the row decides what is written: text for .txt, a real image for the rest.
        QVERIFY(name.endsWith(u".txt"_qs) ? LibraryFixture::writeFile(path) : LibraryFixture::writeImage(path));
        paths << path;
    }
    LibraryModel &model = library.open();
    QList<QList<QUuid>> told;
    QObject::connect(&model, &LibraryModel::recordsAdded, &model, [&](const QList<QUuid> &ids) { told << ids; });
    if (documentBlocked)
        library.blockDocument();

    const QList<ScreenshotRecord> result = test::run(model.importImages(paths));
    QCOMPARE(result.size(), added);
    QCOMPARE(model.records(), result);
    QCOMPARE(filesIn(library.originals()).size(), added); // copies of a failed write are taken away
    if (added > 0) {
        // The rows hold at most two good files, well below a batch of 20, so one signal carries
        // all the ids.
        QCOMPARE(told.size(), 1);
        QCOMPARE(told.first().size(), added);
        // An import keeps its file's name without the suffix, so "Photo.PNG" becomes "Photo". It
        // also takes no capture number, which leaves the numbering to captures.
        QCOMPARE(result.first().name, QFileInfo(paths.first()).completeBaseName());
        QCOMPARE(result.first().origin.kind, ScreenshotOrigin::Kind::imported);
        QVERIFY(!result.first().captureNumber);
    } else {
        QVERIFY(told.isEmpty());
    }

    if (title.isEmpty()) {
        QVERIFY(!model.presentedError());
        return;
    }
    QCOMPARE(model.presentedError()->title, title);
    const QStringList messages = model.presentedError()->message.split(u'\n');
    // Checked before the loop, which uses the same index for both lists and would run past the
    // shorter one.
    QCOMPARE(messages.size(), messagesNaming.size());
    for (qsizetype i = 0; i < messages.size(); ++i)
        QVERIFY2(messages[i].contains(messagesNaming[i]), qPrintable(messages[i]));
}

// The GUI thread stays free while the files are copied and checked; the
// progress counts them for the window that shows a long import.
void tst_LibraryIntake::importCopiesOffTheGuiThreadAndCountsItsFiles()
{
    LibraryFixture library;
    QStringList paths;
    for (const QString &name : {u"a.png"_qs, u"b.png"_qs, u"c.png"_qs}) {
        paths << library.dir.path() + u"/Source/"_qs + name;
        QVERIFY(LibraryFixture::writeImage(paths.last()));
    }
    LibraryModel &model = library.open();
    QList<std::optional<LibraryModel::ImportProgress>> seen;
    connect(&model, &LibraryModel::importProgressChanged, this, [&] { seen << model.importProgress(); });

    // The coroutine runs at once up to its first wait, so the progress is already {0, 3} when the
    // call returns, before test::run is reached.
    QCoro::Task<QList<ScreenshotRecord>> import = model.importImages(paths);
    QVERIFY(!import.isReady()); // the first file is being copied elsewhere
    QVERIFY(model.records().isEmpty());
    QCOMPARE(model.importProgress(), (LibraryModel::ImportProgress{0, 3}));

    const QList<ScreenshotRecord> added = test::run(std::move(import));
    QCOMPARE(added.size(), 3);
    QCOMPARE(model.records(), added);
    QCOMPARE(added.first().createdAt, library.clock.now()); // dated by the library, not the worker
    using Progress = LibraryModel::ImportProgress;
    // Three files give five changes: the start, one after each file, then nullopt, which tells the
    // window that the import is over.
    QCOMPARE(seen, (QList<std::optional<Progress>>{Progress{0, 3}, Progress{1, 3}, Progress{2, 3}, Progress{3, 3},
                                                   std::nullopt}));
}

namespace {
// Numbers the files from 1 and pads to two digits, "Photo 01.png" to "Photo 45.png", so the names
// also sort in import order. Returns an empty list as soon as one image cannot be written, which
// callers check before going on.
QStringList writtenImages(const LibraryFixture &library, int count)
{
    QStringList paths;
    for (int i = 1; i <= count; ++i) {
        paths << library.dir.path() + u"/Source/Photo %1.png"_qs.arg(i, 2, 10, QChar(u'0'));
        if (!LibraryFixture::writeImage(paths.last()))
            return {};
    }
    return paths;
}
} // namespace

// Recorded as it goes, so a crash keeps the names of what was copied before:
// a batch of importBatchSize, or what waited importBatchInterval.
void tst_LibraryIntake::longImportIsRecordedInBatches()
{
    LibraryFixture library;
    const QStringList paths = writtenImages(library, 45);
    QVERIFY(!paths.isEmpty());
    LibraryModel &model = library.open();
    QList<qsizetype> batches;
    connect(&model, &LibraryModel::recordsAdded, this, [&](const QList<QUuid> &ids) {
        batches << ids.size();
        // The document is read inside the signal handler, so equal counts prove that each batch
        // was on disk before it was announced.
        QCOMPARE(LibraryMigrator::decode(library.document()).records.size(), model.records().size()); // written first
    });
    const QList<ScreenshotRecord> added = test::run(model.importImages(paths));
    QCOMPARE(added.size(), 45);
    QCOMPARE(added.last().name, u"Photo 45"_qs);
    QCOMPARE(model.records(), added);
    // The test does not move the clock during this import, so the size alone closes a batch: 45
    // files make 20 + 20 and a last one of the 5 left over.
    QCOMPARE(batches, (QList<qsizetype>{20, 20, 5}));

    // Slow files: each waits a second, so each is recorded on its own.
    batches.clear();
    // Connected only now, so the first import ran without it. Each progress change moves the clock
    // by a full interval, so a batch is due as soon as it holds one file.
    connect(&model, &LibraryModel::importProgressChanged, this,
            [&] { library.clock.advance(LibraryModel::importBatchInterval); });
    QCOMPARE(test::run(model.importImages(paths.mid(0, 3))).size(), 3);
    QCOMPARE(batches, (QList<qsizetype>{1, 1, 1}));
}

// What was recorded stays; the batch the document refused is taken away, and
// the files after it are not copied only to be taken away too.
void tst_LibraryIntake::batchTheDocumentRefusesEndsTheImport()
{
    LibraryFixture library;
    const QStringList paths = writtenImages(library, 45);
    QVERIFY(!paths.isEmpty());
    LibraryModel &model = library.open();
    // The first batch is saved before it is announced, and its announcement blocks the document.
    // Of 45 files the first 20 are recorded, and the save of the second batch is refused.
    connect(&model, &LibraryModel::recordsAdded, this, [&] { library.blockDocument(); });
    const QList<ScreenshotRecord> added = test::run(model.importImages(paths));
    QCOMPARE(added.size(), LibraryModel::importBatchSize);
    QCOMPARE(model.records(), added);
    // As many files as records: nothing is left of the refused batch.
    QCOMPARE(filesIn(library.originals()).size(), added.size());
    QCOMPARE(model.presentedError()->title, u"Some Images Were Not Imported"_qs);
    QCOMPARE(model.presentedError()->message.count(u'\n'), 0); // the save's one message
    // The progress must be cleared on the failing path too, or a window showing it would never
    // learn that the import ended.
    QVERIFY(!model.importProgress());
}

// Up to 200 megapixels, an image without a record comes back too.
void tst_LibraryIntake::largePicturesReturnAtLaunch()
{
    LibraryFixture library;
    // Writes a document without records, so that the picture saved below belongs to none.
    library.seed({});
    // 16000 x 12000 are 192 million pixels, just under the limit. At one bit each they take 24 MB,
    // where 32-bit pixels would take 768 MB.
    QImage photo(16000, 12000, QImage::Format_Mono); // one bit a pixel keeps the test light
    photo.fill(1);
    QVERIFY(photo.save(library.originals() + u"/Photo.png"_qs));

    LibraryModel &model = library.open();
    QCOMPARE(model.records().size(), 1);
    QCOMPARE(model.records().first().pixelWidth, 16000);
    // The fallback makes a missing notice fail the comparison with an empty message, where
    // dereferencing an empty optional would be undefined.
    QCOMPARE(model.presentedError().value_or(PresentableError()).message,
             u"Recovered 1 screenshot into the Inbox."_qs);
}

void tst_LibraryIntake::draftUpdate_data()
{
    // A null text is an absent argument. The stored draft: name "Draft", note
    // "Note", folder "/home/ann/Shots".
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("destination"); // "keep", "clear" or a path to set
    QTest::addColumn<bool>("writes");
    QTest::addColumn<QString>("storedName");
    QTest::addColumn<QString>("storedNote");
    QTest::addColumn<QString>("storedDestination"); // null: none

    const QString shots = u"/home/ann/Shots"_qs;
    QTest::newRow("same values") << u"Draft"_qs << u"Note"_qs << shots << false << u"Draft"_qs << u"Note"_qs << shots;
    QTest::newRow("nothing given") << QString() << QString() << u"keep"_qs << false << u"Draft"_qs << u"Note"_qs
                                   << shots;
    QTest::newRow("note only") << QString() << u"Later"_qs << u"keep"_qs << true << u"Draft"_qs << u"Later"_qs
                               << shots;
    // The spaces and the suffix stay: a draft is stored as typed, with no trimming or clean-up at
    // this point.
    QTest::newRow("name as typed") << u"  Report.png "_qs << QString() << u"keep"_qs << true << u"  Report.png "_qs
                                   << u"Note"_qs << shots;
    // The ".." takes away "Shots", and the "." and the last slash are dropped, leaving
    // "/home/ann/Other/2026".
    QTest::newRow("folder standardized") << QString() << QString() << u"/home/ann/Shots/../Other/./2026/"_qs << true
                                         << u"Draft"_qs << u"Note"_qs << u"/home/ann/Other/2026"_qs;
    QTest::newRow("folder cleared") << QString() << QString() << u"clear"_qs << true << u"Draft"_qs << u"Note"_qs
                                    << QString();
}

void tst_LibraryIntake::draftUpdate()
{
    QFETCH(QString, name);
    QFETCH(QString, note);
    QFETCH(QString, destination);
    QFETCH(bool, writes);
    QFETCH(QString, storedName);
    QFETCH(QString, storedNote);
    QFETCH(QString, storedDestination);

    LibraryFixture library;
    ScreenshotRecord draft = LibraryFixture::capture(library.uuid(1), at(10, 0), 1, u"Draft"_qs);
    draft.note = u"Note"_qs;
    draft.draftDestinationPath = u"/home/ann/Shots"_qs;
    // A second record that no row touches, to show that an update changes only the one it names.
    const ScreenshotRecord other = LibraryFixture::capture(library.uuid(2), at(10, 1), 2);
    library.seed({draft, other});
    LibraryModel &model = library.open();
    // The bytes before any update, for the rows that must not write.
    const QByteArray document = library.document();
    QSignalSpy recordsChanged(&model, &LibraryModel::recordsChanged);

    // Null and empty differ here: a null QString means the argument is absent, while an empty one
    // would be passed on as a text to store.
    const auto optional = [](const QString &text) { return text.isNull() ? std::nullopt : std::optional(text); };
    const LibraryModel::DraftDestination change = destination == u"keep"_qs ? LibraryModel::DraftDestination::unchanged()
        : destination == u"clear"_qs ? LibraryModel::DraftDestination::cleared()
                                     : LibraryModel::DraftDestination::set(destination);
    const auto update = [&] { model.updateDraft(draft.id, optional(name), optional(note), change); };

    // With the document blocked, a change fails and leaves memory as it was;
    // no change writes nothing, so nothing can fail.
    library.blockDocument();
    // A failure is expected exactly in the rows that write. A row without a change that still
    // failed would mean the model had tried to save.
    const std::optional<GlimpseholdError> blocked = failureOf(update);
    QCOMPARE(blocked.has_value(), writes);
    if (blocked)
        QCOMPARE(blocked->kind(), GlimpseholdError::Kind::saveFailed);
    QCOMPARE(model.records(), QList({draft, other}));
    QCOMPARE(recordsChanged.count(), 0);

    library.unblockDocument();
    // The same update again, now able to save. It counts one change in the writing rows, which
    // also shows that the failed try left nothing behind to be mistaken for the new values.
    update();
    QCOMPARE(recordsChanged.count(), writes ? 1 : 0);
    const ScreenshotRecord stored = *model.record(draft.id);
    QCOMPARE(stored.name, storedName);
    QCOMPARE(stored.note, storedNote);
    QCOMPARE(stored.draftDestinationPath, optional(storedDestination));
    QCOMPARE(model.records().last(), other);
    if (writes) {
        // Copied before reopening, then compared with what a fresh model reads, so the change is
        // known to have reached the document.
        const QList<ScreenshotRecord> before = model.records();
        QCOMPARE(library.open().records(), before);
    } else {
        QCOMPARE(library.document(), document);
    }
}

void tst_LibraryIntake::draftsAreKeptOnlyForInboxRecords()
{
    LibraryFixture library;
    library.seed({LibraryFixture::saved(LibraryFixture::capture(library.uuid(1), at(10, 0), 1),
                                        u"/home/ann/Shots/Report.png"_qs)});
    LibraryModel &model = library.open();
    // The first id has a record, but it was saved to a folder and has left the Inbox; the second
    // has no record. Both give the same error, so callers need not tell the cases apart.
    for (const QUuid &id : {library.uuid(1), library.uuid(2)}) {
        const std::optional<GlimpseholdError> failure = failureOf(
            [&] { model.updateDraft(id, u"New"_qs, std::nullopt, LibraryModel::DraftDestination::unchanged()); });
        QVERIFY(failure);
        QCOMPARE(failure->kind(), GlimpseholdError::Kind::recordUnavailable);
    }
}

void tst_LibraryIntake::copyPutsTheLibraryImageOnTheClipboard()
{
    LibraryFixture library;
    const ScreenshotRecord saved = LibraryFixture::saved(LibraryFixture::capture(library.uuid(1), at(10, 0), 1),
                                                         library.dir.path() + u"/Shots/Report.png"_qs);
    // The library's image is 4 x 3 and the exported one 8 x 8, so their bytes differ and the
    // comparison below shows which of the two was copied.
    QVERIFY(LibraryFixture::writeImage(library.originals() + u'/' + saved.storedFilename, {4, 3}));
    QVERIFY(LibraryFixture::writeImage(saved.exportInfo->filePath, {8, 8}));
    library.seed({saved});
    LibraryModel &model = library.open();
    QClipboard &clipboard = *QGuiApplication::clipboard();

    model.copyImage(saved.id, clipboard);
    const QMimeData *copied = clipboard.mimeData();
    QVERIFY(copied);
    QCOMPARE(copied->formats().first(), u"image/png"_qs);
    // The file's own bytes are offered as PNG, not the picture encoded anew.
    QCOMPARE(copied->data(u"image/png"_qs), readFile(model.originalURL(saved)));

    // Puts known text on the clipboard, so that the failing copy can be seen to leave it alone.
    // The record must be found before the clipboard is changed.
    clipboard.setText(u"kept"_qs);
    const std::optional<GlimpseholdError> unknown =
        failureOf([&] { model.copyImage(library.uuid(2), clipboard); });
    QCOMPARE(unknown->kind(), GlimpseholdError::Kind::recordUnavailable);
    QCOMPARE(clipboard.text(), u"kept"_qs);
}

void tst_LibraryIntake::draftsAreWrittenOnceTypingPauses()
{
    using namespace std::chrono_literals;
    LibraryFixture library;
    const ScreenshotRecord a = LibraryFixture::capture(LibraryFixture::uuid(1), at(9, 0), 1);
    const ScreenshotRecord b = LibraryFixture::capture(LibraryFixture::uuid(2), at(9, 1), 2);
    library.seed({a, b});
    LibraryModel &model = library.open();
    // Counts the updates the model reports, so several edits joined into one write show up as a
    // count of 1.
    QSignalSpy writes(&model, &LibraryModel::recordsUpdated);
    DraftSaver drafts(model, library.clock);

    // typing: every key restarts the pause, and nothing is written meanwhile
    drafts.edit(a.id, u"R"_qs, std::nullopt);
    // Twice 300 ms pass without a write, 600 ms since the first key. This holds only while the
    // pause is longer than 300 ms.
    library.clock.advance(300ms);
    drafts.edit(a.id, u"Re"_qs, std::nullopt);
    library.clock.advance(300ms);
    // The absent name does not undo the earlier edit: edits to one record are merged, so the
    // single write carries "Re" from before together with this note and folder.
    drafts.edit(a.id, std::nullopt, u"a note"_qs, LibraryModel::DraftDestination::set(u"/home/ana/Shots"_qs));
    QCOMPARE(writes.count(), 0);
    library.clock.advance(DraftSaver::pause);
    QCOMPARE(writes.count(), 1);
    QCOMPARE(model.record(a.id)->name, u"Re"_qs);
    QCOMPARE(model.record(a.id)->note, u"a note"_qs);
    QCOMPARE(model.record(a.id)->draftDestinationPath, u"/home/ana/Shots"_qs);

    // moving on to another record writes the first one at once
    drafts.edit(a.id, u"Report"_qs, std::nullopt);
    // Only one record's draft is held at a time, so an edit to b has to write a's first or it
    // would be lost. The clock does not move here.
    drafts.edit(b.id, u"Other"_qs, std::nullopt);
    QCOMPARE(model.record(a.id)->name, u"Report"_qs);
    // Writes what is pending without waiting for the pause.
    drafts.flush();
    QCOMPARE(model.record(b.id)->name, u"Other"_qs);
    QVERIFY(!drafts.isPending());

    // a failed write reaches the caller as the library's message
    std::optional<GlimpseholdError> failure;
    // The write runs when the pause ends, long after edit() has returned, so its error comes as a
    // signal and not as an exception.
    QObject::connect(&drafts, &DraftSaver::failed, &drafts, [&](const GlimpseholdError &error) { failure = error; });
    library.blockDocument();
    drafts.edit(a.id, u"Blocked"_qs, std::nullopt);
    library.clock.advance(DraftSaver::pause);
    QVERIFY(failure);
    QCOMPARE(failure->kind(), GlimpseholdError::Kind::saveFailed);
    library.unblockDocument();

    // a record that is no longer in the Inbox takes no draft, silently; a discarded draft is never written
    failure.reset();
    // No record was seeded with this id. The model answers such an update with recordUnavailable,
    // which the saver must keep to itself, so failure stays empty.
    drafts.edit(LibraryFixture::uuid(9), u"Gone"_qs, std::nullopt);
    drafts.flush();
    drafts.edit(b.id, u"Dropped"_qs, std::nullopt);
    drafts.discard();
    // Lets a full pause go by, so a timer that discard() had left running would write "Dropped"
    // and fail the last check.
    library.clock.advance(DraftSaver::pause);
    QVERIFY(!failure);
    QVERIFY(!drafts.isPending());
    QCOMPARE(model.record(b.id)->name, u"Other"_qs);
}

// The clipboard test needs a QGuiApplication, so this test cannot use the guiless main.
GLIMPSEHOLD_TEST_MAIN(tst_LibraryIntake)
#include "tst_libraryintake.moc"
