#include "../library/FakeTrasher.h"
#include "../library/LibraryFixture.h"

#include "NamingDoubles.h"
#include "TestMain.h"
#include "TestSupport.h"

#include "services/naming/NamingCoordinator.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

using namespace glimpsehold;
using namespace std::chrono_literals;
using test::at;
using test::FakeNamingPanel;
using test::LibraryFixture;

namespace {

const QUuid A = LibraryFixture::uuid(1);
const QUuid B = LibraryFixture::uuid(2);
const QUuid C = LibraryFixture::uuid(3);

/// A library of Inbox captures (A, B and C unless told otherwise) with their
/// images, an empty "Shots" folder, and the coordinator over them with a fake
/// window, following the library's removals as start-up connects it.
struct Naming {
    LibraryFixture library;
    FakeNamingPanel panel;
    QString shots;
    std::unique_ptr<NamingCoordinator> naming;

    explicit Naming(QList<QUuid> ids = {A, B, C})
    {
        shots = library.dir.path() + u"/Shots"_qs;
        QDir().mkpath(shots);
        QList<ScreenshotRecord> records;
        int minute = 0;
        for (const QUuid &id : ids) {
            ScreenshotRecord record = LibraryFixture::capture(id, at(9, ++minute), minute);
            LibraryFixture::writeImage(library.originals() + u'/' + record.storedFilename);
            records << record;
        }
        library.seed(records);
        library.open();
        start();
    }

    /// A new launch over the same folder: a new library model, and a coordinator over it.
    void reopen()
    {
        naming.reset();
        library.open();
        start();
    }

    void start()
    {
        naming = std::make_unique<NamingCoordinator>(model(), panel.factory(), library.clock);
        QObject::connect(&model(), &LibraryModel::recordsRemoved, naming.get(), &NamingCoordinator::recordsRemoved);
    }

    LibraryModel &model() { return *library.model; }
    NamingCoordinator *operator->() { return naming.get(); }
    [[nodiscard]] ScreenshotRecord record(const QUuid &id) { return *model().record(id); }
    [[nodiscard]] std::optional<QUuid> shownID() const
    {
        return naming->currentRecord() ? std::optional(naming->currentRecord()->id) : std::nullopt;
    }
    [[nodiscard]] QStringList savedFiles() const { return QDir(shots).entryList(QDir::Files, QDir::Name); }
    /// Waits for the save that runs to end (its file work runs off the GUI thread).
    [[nodiscard]] bool saveEnds() { return QTest::qWaitFor([this] { return !naming->isSaving(); }); }
    /// Shows `id` named `name`, with Shots as its folder.
    void prepare(const QUuid &id, const QString &name)
    {
        naming->open(id);
        naming->setDraftName(name);
        naming->chooseDestination(shots);
    }
};

} // namespace

class tst_NamingCoordinator : public QObject {
    Q_OBJECT
private slots:
    void typingWritesTheDraftOncePerPause();
    void automaticNameShowsEmptyAndIsStoredEmpty();
    void lastFolderIsShownButNotStored();
    void openingAnotherRecordBringsTheShownOneBackNext();
    void openingDuringASaveOnlyLinesUp();
    void openingAfterTheWindowClosedDuringASaveShowsTheRecord();
    void saveWithoutAFolderAsksForOneFirst();
    void doubleSaveExportsOnce();
    void failedSaveIsToldWhereTheUserIs();
    void lastRecordSavedClosesTheWindowSilently();
    void removingTheShownRecordMovesOnPastGoneOnes();
    void copyConfirmationLastsFromTheLastCopy();
};

void tst_NamingCoordinator::typingWritesTheDraftOncePerPause()
{
    Naming naming;
    naming->open(A);
    QSignalSpy writes(&naming.model(), &LibraryModel::recordsUpdated);

    // three letters, each within 0.4 s of the last: one write, 0.4 s after the last
    naming->setDraftName(u"R"_qs);
    naming.library.clock.advance(300ms);
    naming->setDraftName(u"Re"_qs);
    naming.library.clock.advance(300ms);
    naming->setDraftName(u"Rep"_qs);
    naming.library.clock.advance(399ms);
    QCOMPARE(writes.count(), 0);
    naming.library.clock.advance(1ms);
    QCOMPARE(writes.count(), 1);
    QCOMPARE(naming.record(A).name, u"Rep"_qs);

    // closing the window within the pause writes at once, and empties the queue
    naming->open(B);
    naming->open(A);
    naming->setDraftNote(u"seen on the login page"_qs);
    QCOMPARE(writes.count(), 1);
    naming->panelWillClose();
    QCOMPARE(writes.count(), 2);
    QCOMPARE(naming.record(A).note, u"seen on the login page"_qs);
    QVERIFY(!naming->currentRecord());
    QCOMPARE(naming->pendingCount(), 0);
    naming.library.clock.advance(DraftSaver::pause);
    QCOMPARE(writes.count(), 2);
    QCOMPARE(naming.panel.silentCloses, 0);
}

void tst_NamingCoordinator::automaticNameShowsEmptyAndIsStoredEmpty()
{
    Naming naming;
    ScreenshotRecord automatic = naming.record(A);
    automatic.name = u"Screenshot 2026-03-07 at 09.01.00"_qs;
    naming.library.seed({automatic, naming.record(B)});
    naming.reopen();

    naming->open(A);
    QCOMPARE(naming->draftName(), QString());
    QVERIFY(!naming->canSave());
    naming->nameLater();
    QCOMPARE(naming.record(A).name, QString()); // the library takes an empty name as automatic too
    QCOMPARE(naming.shownID(), std::nullopt);   // nothing was waiting
    QCOMPARE(naming.panel.silentCloses, 1);
}

void tst_NamingCoordinator::lastFolderIsShownButNotStored()
{
    Naming naming;
    naming.prepare(A, u"First"_qs);
    QCOMPARE(naming.record(A).draftDestinationPath, naming.shots); // chosen here: kept in the draft
    naming->open(B);
    QCOMPARE(naming->destinationPath(), std::nullopt); // nothing chosen and nothing saved yet
    naming->open(A);
    naming->save();
    QVERIFY(naming.saveEnds());

    // B is shown next, with the folder of that save; its own draft stays without one
    QCOMPARE(naming.shownID(), B);
    QCOMPARE(naming->destinationPath(), naming.shots);
    naming->setDraftName(u"Second"_qs);
    naming.library.clock.advance(DraftSaver::pause);
    QCOMPARE(naming.record(B).name, u"Second"_qs);
    QCOMPARE(naming.record(B).draftDestinationPath, std::nullopt);
    naming->save();
    QVERIFY(naming.saveEnds());
    QCOMPARE(naming.savedFiles(), (QStringList{u"First.png"_qs, u"Second.png"_qs}));
}

void tst_NamingCoordinator::openingAnotherRecordBringsTheShownOneBackNext()
{
    Naming naming;
    naming.prepare(A, u"Alpha"_qs);
    naming->open(B);
    QCOMPARE(naming.shownID(), B);
    QCOMPARE(naming->pendingCount(), 1);
    QCOMPARE(naming.record(A).name, u"Alpha"_qs); // written when the user moved on

    // opening the record on screen keeps what was typed, and focuses it again
    naming->setDraftName(u"Beta"_qs);
    const quint64 focus = naming->focusRequest();
    naming->open(B);
    QCOMPARE(naming->draftName(), u"Beta"_qs);
    QCOMPARE(naming->focusRequest(), focus + 1);

    naming->chooseDestination(naming.shots);
    naming->save();
    QVERIFY(naming.saveEnds());
    QCOMPARE(naming.savedFiles(), QStringList{u"Beta.png"_qs});
    QCOMPARE(naming.shownID(), A);
    QCOMPARE(naming->draftName(), u"Alpha"_qs);
}

void tst_NamingCoordinator::openingDuringASaveOnlyLinesUp()
{
    Naming naming;
    naming.prepare(A, u"One"_qs);
    naming->save();
    QVERIFY(naming->isSaving());
    QVERIFY(!naming->canSave());
    const quint64 focus = naming->focusRequest();
    const int shows = naming.panel.shows;

    naming->open(C);
    naming->open(B);
    naming->open(C); // waiting already: not twice
    QCOMPARE(naming.shownID(), A);
    QCOMPARE(naming->pendingCount(), 2);
    QCOMPARE(naming->focusRequest(), focus);
    QCOMPARE(naming.panel.shows, shows + 3);
    naming->nameLater(); // refused while saving
    QCOMPARE(naming.shownID(), A);

    QVERIFY(naming.saveEnds());
    QCOMPARE(naming.shownID(), C);
    QCOMPARE(naming->pendingCount(), 1);
    QCOMPARE(naming->focusRequest(), focus + 1);
    naming->nameLater();
    QCOMPARE(naming.shownID(), B);
}

void tst_NamingCoordinator::openingAfterTheWindowClosedDuringASaveShowsTheRecord()
{
    Naming naming;
    naming.prepare(A, u"One"_qs);
    naming->save();
    naming->panelWillClose();
    QVERIFY(!naming->currentRecord());

    naming->open(B);
    QCOMPARE(naming.shownID(), B);
    QVERIFY(naming->isSaving()); // A's save still runs: B waits to be saved
    QVERIFY(!naming->canSave());
    QVERIFY(naming.saveEnds());
    QCOMPARE(naming.savedFiles(), QStringList{u"One.png"_qs});
    QCOMPARE(naming.shownID(), B); // A's end does not move the window on
    QVERIFY(!naming.model().presentedError());
}

void tst_NamingCoordinator::saveWithoutAFolderAsksForOneFirst()
{
    Naming naming;
    naming->open(A);
    naming->setDraftName(u"Pick"_qs);
    QVERIFY(naming->canSave());

    // cancelling leaves everything as it was
    naming->save();
    QVERIFY(naming.panel.isChooserOpen());
    QVERIFY(naming->isChoosingFolder());
    QVERIFY(!naming->canSave());
    naming->changeFolder(false); // one chooser at a time
    QCOMPARE(naming.panel.chooserStarts.size(), std::size_t(1));
    naming.panel.answerChooser(std::nullopt);
    QVERIFY(!naming->isChoosingFolder());
    QVERIFY(!naming->isSaving());
    QCOMPARE(naming->destinationPath(), std::nullopt);

    // choosing saves at once
    naming->save();
    QCOMPARE(naming.panel.chooserStarts, (std::vector<std::optional<QString>>{std::nullopt, std::nullopt}));
    naming.panel.answerChooser(naming.shots + u"/./"_qs);
    QCOMPARE(naming->destinationPath(), naming.shots);
    QVERIFY(naming->isSaving());
    QVERIFY(naming.saveEnds());
    QCOMPARE(naming.savedFiles(), QStringList{u"Pick.png"_qs});

    // a chooser starts in the folder of the record on screen
    naming->open(B);
    naming->changeFolder(false);
    QCOMPARE(naming.panel.chooserStarts.back(), naming.shots);
}

void tst_NamingCoordinator::doubleSaveExportsOnce()
{
    Naming naming;
    naming.prepare(A, u"Twice"_qs);
    naming->save();
    naming->save();
    QVERIFY(naming.saveEnds());
    QCOMPARE(naming.savedFiles(), QStringList{u"Twice.png"_qs});
    QVERIFY(naming.model().isInInbox(B));
    QVERIFY(!naming->panelError());
}

void tst_NamingCoordinator::failedSaveIsToldWhereTheUserIs()
{
    Naming naming;
    QSignalSpy alerts(&naming.model(), &LibraryModel::presentedErrorChanged);

    // the record is still on screen: the line in the panel, and it can be saved again
    naming.prepare(A, u"Report"_qs);
    naming->chooseDestination(naming.shots + u"/Gone"_qs);
    naming->save();
    QVERIFY(naming.saveEnds());
    QCOMPARE(naming->panelError(), u"The folder “Gone” no longer exists. Choose another folder."_qs);
    QCOMPARE(naming.shownID(), A);
    QVERIFY(naming->canSave());
    naming->chooseDestination(naming.shots);
    QCOMPARE(naming->panelError(), std::nullopt);

    // the user closed the window meanwhile: the app's alert
    naming.library.blockDocument();
    naming->save();
    naming->panelWillClose();
    QVERIFY(naming.saveEnds());
    naming.library.unblockDocument();
    QCOMPARE(alerts.count(), 1);
    const std::optional<PresentableError> alert = naming.model().presentedError();
    QVERIFY(alert);
    QCOMPARE(alert->title, u"Screenshot Not Saved"_qs);
    QVERIFY2(alert->message.startsWith(u"The image was written to “"_qs + naming.shots + u"/Report.png”"_qs),
             qPrintable(alert->message));
    QCOMPARE(naming->panelError(), std::nullopt);
    QVERIFY(naming.model().isInInbox(A));
}

void tst_NamingCoordinator::lastRecordSavedClosesTheWindowSilently()
{
    Naming naming({A});
    naming.prepare(A, u"Only"_qs);
    QVERIFY(naming.panel.visible);
    naming->save();
    QVERIFY(naming.saveEnds());
    QCOMPARE(naming.savedFiles(), QStringList{u"Only.png"_qs});
    QVERIFY(!naming->currentRecord());
    QCOMPARE(naming.panel.silentCloses, 1);
    QVERIFY(!naming.model().record(A)->isInInbox());
}

void tst_NamingCoordinator::removingTheShownRecordMovesOnPastGoneOnes()
{
    Naming naming;
    naming.library.trasher = std::make_shared<test::FakeTrasher>(naming.library.dir.path() + u"/Trash"_qs);
    naming.reopen();
    naming->open(C);
    naming->open(B);
    naming->open(A); // A on screen, then B, then C
    naming->setDraftName(u"typed, never written"_qs);

    // B is saved elsewhere meanwhile, and A goes
    test::run(naming.model().exportRecord(B, u"Elsewhere"_qs, naming.shots));
    test::run(naming.model().moveToTrash({A}, LibraryModel::RemovalReason::user));
    QCOMPARE(naming.shownID(), C);
    QCOMPARE(naming->pendingCount(), 0);
    naming.library.clock.advance(DraftSaver::pause);
    QCOMPARE(naming->panelError(), std::nullopt);

    // the last one going closes the window
    test::run(naming.model().moveToTrash({C}, LibraryModel::RemovalReason::user));
    QVERIFY(!naming->currentRecord());
    QCOMPARE(naming.panel.silentCloses, 1);
}

void tst_NamingCoordinator::copyConfirmationLastsFromTheLastCopy()
{
    Naming naming;
    naming->open(A);
    naming->copyImage();
    QVERIFY(naming->copyConfirmation());
    const QMimeData *copied = QGuiApplication::clipboard()->mimeData();
    QVERIFY(copied && copied->hasFormat(u"image/png"_qs));

    naming.library.clock.advance(1s);
    naming->copyImage();
    naming.library.clock.advance(1s);
    QVERIFY(naming->copyConfirmation());
    naming.library.clock.advance(500ms);
    QVERIFY(!naming->copyConfirmation());

    // an image that cannot be read: the library's message, no confirmation
    QFile::remove(naming.library.originals() + u'/' + naming.record(A).storedFilename);
    naming->copyImage();
    QVERIFY(!naming->copyConfirmation());
    QVERIFY2(naming->panelError()->endsWith(u"” could not be read as an image."_qs), qPrintable(*naming->panelError()));
}

GLIMPSEHOLD_TEST_MAIN(tst_NamingCoordinator)
#include "tst_namingcoordinator.moc"
