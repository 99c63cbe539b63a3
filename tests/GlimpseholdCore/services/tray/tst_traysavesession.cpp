/*
 * Drives TraySaveSession against a library built by TrayFixture: a session opens on a few
 * captures, takes a name and a folder, and saves or writes its draft, and the tests then read back
 * the session, the library's records and the files on disk. Time comes from the fixture's virtual
 * clock, so the draft's pause passes only when a test advances it. Folder preferences go into the
 * store before the library is opened, and the session is made after both, because it settles its
 * first folder and its choices from them. The saves are asynchronous and are run to their end by
 * test::run.
 */
#include "../library/ModelChecks.h"
#include "TestMain.h"
#include "TrayFixture.h"

#include "TestSupport.h"

#include <QSignalSpy>
#include <QTest>

using namespace glimpsehold;
using namespace std::chrono_literals;
using test::LibraryFixture;
using test::TrayFixture;

namespace {

QUuid id(int n)
{
    return TrayFixture::id(n);
}

} // namespace

class tst_TraySaveSession : public QObject {
    Q_OBJECT
private slots:
    void openingTakesInboxCapturesOnce();
    void openingStartsFromTheDraftOrTheLastFolder_data();
    void openingStartsFromTheDraftOrTheLastFolder();
    void capturesAreNumberedByTheirPlaces_data();
    void capturesAreNumberedByTheirPlaces();
    void failedExportStopsAndARetryContinues();
    void firstFailureShowsTheBareMessage();
    void draftIsWrittenOnceTypingPauses();
    void choosingAFolderListsItOnce();
    void namesAreCheckedInEveryNumberedForm_data();
    void namesAreCheckedInEveryNumberedForm();
    void formHeight_data();
    void formHeight();
};

void tst_TraySaveSession::openingTakesInboxCapturesOnce()
{
    TrayFixture fixture(4);
    LibraryModel &library = fixture.model();
    library.updateDraft(id(1), u"Login"_qs, std::nullopt, LibraryModel::DraftDestination::unchanged());
    library.updateDraft(id(2), u"Other"_qs, std::nullopt, LibraryModel::DraftDestination::unchanged());
    (void)test::run(library.exportRecord(id(3), u"Saved"_qs, fixture.shots()));

    // Of these five ids, one is a repeat, 3 has just been exported and 99 has no record. The
    // session drops all three and keeps the order given, leaving 1 and 2.
    TraySaveSession session({id(1), id(2), id(1), id(3), TrayFixture::id(99)}, library, fixture.library.clock);
    QCOMPARE(session.recordIDs(), (QList{id(1), id(2)}));
    QCOMPARE(session.name(), u"Login"_qs); // the first capture's name; the others are not asked
    QCOMPARE(session.preview()->id, id(1));

    // A capture still bearing its automatic name opens with an empty field.
    TraySaveSession unnamed({id(4)}, library, fixture.library.clock);
    QCOMPARE(unnamed.name(), QString());
    QVERIFY(!unnamed.canSave());
    QCOMPARE(unnamed.visibleError(), std::nullopt); // nothing typed, nothing to complain about
    unnamed.setName(u"   "_qs);
    QCOMPARE(unnamed.visibleError(), u"Enter a name."_qs);
}

void tst_TraySaveSession::openingStartsFromTheDraftOrTheLastFolder_data()
{
    QTest::addColumn<bool>("draftFolder");
    QTest::addColumn<bool>("lastFolder");
    QTest::addColumn<QString>("destination"); // relative to the test folder; empty: none
    QTest::addColumn<QStringList>("choices");
    // Where both a draft folder and a last folder exist, the draft wins the destination and goes
    // in front of the recent folders, which follow with the latest save first.
    QTest::newRow("draft folder heads the list") << true << true << u"Draft"_qs
                                                 << QStringList{u"Draft"_qs, u"Shots"_qs, u"Older"_qs};
    QTest::newRow("else the last save's folder") << false << true << u"Shots"_qs
                                                 << QStringList{u"Shots"_qs, u"Older"_qs};
    QTest::newRow("neither: only the recent folders") << false << false << QString()
                                                      << QStringList{u"Shots"_qs, u"Older"_qs};
}

void tst_TraySaveSession::openingStartsFromTheDraftOrTheLastFolder()
{
    QFETCH(bool, draftFolder);
    QFETCH(bool, lastFolder);
    QFETCH(QString, destination);
    QFETCH(QStringList, choices);
    TrayFixture fixture;
    const QString base = fixture.library.dir.path() + u'/';
    FolderPreferences folders;
    // Recorded oldest first: the later Shots comes before Older in the choices. Its trailing slash
    // must be gone when the session lists it.
    folders.recordSuccessfulDestination(base + u"Older"_qs);
    folders.recordSuccessfulDestination(base + u"Shots/"_qs);
    // Clears only the last destination. The recent folders stay, so the choices still hold two
    // entries while no destination is set.
    if (!lastFolder)
        folders.lastDestinationPath.reset();
    fixture.store().setFolderPreferences(folders);
    fixture.library.open();
    // The draft path takes a detour through Shots on purpose: the session must reduce it to the
    // plain Draft folder, both as destination and as first choice.
    if (draftFolder)
        fixture.model().updateDraft(id(1), std::nullopt, std::nullopt,
                                    LibraryModel::DraftDestination::set(base + u"Shots/../Draft"_qs));

    TraySaveSession session({id(1)}, fixture.model(), fixture.library.clock);
    // An empty string in the table stands for no destination at all, which the session reports as
    // nullopt and not as an empty path.
    QCOMPARE(session.destinationURL(), destination.isEmpty() ? std::nullopt : std::optional(base + destination));
    QStringList expected;
    for (const QString &choice : choices)
        expected << base + choice;
    QCOMPARE(session.folderChoices(), expected);
}

void tst_TraySaveSession::capturesAreNumberedByTheirPlaces_data()
{
    QTest::addColumn<QList<int>>("captures");
    QTest::addColumn<int>("leftBefore"); // a capture saved elsewhere first; 0: none
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("hint");
    QTest::newRow("one") << QList{1} << 0 << QStringList{u"Login flow.png"_qs} << u"Login flow.png"_qs;
    QTest::newRow("two") << QList{1, 2} << 0 << QStringList{u"Login flow 01.png"_qs, u"Login flow 02.png"_qs}
                         << u"Login flow 01.png · Login flow 02.png …"_qs;
    // Numbers belong to places in the session, not to the files written: with 2 gone, capture 3
    // still becomes 03 and leaves a gap. The hint names the first two places, and is read here
    // before 2 leaves.
    QTest::newRow("three, the middle one gone")
        << QList{1, 2, 3} << 2 << QStringList{u"Login flow 01.png"_qs, u"Login flow 03.png"_qs}
        << u"Login flow 01.png · Login flow 02.png …"_qs;
}

void tst_TraySaveSession::capturesAreNumberedByTheirPlaces()
{
    QFETCH(QList<int>, captures);
    QFETCH(int, leftBefore);
    QFETCH(QStringList, files);
    QFETCH(QString, hint);
    TrayFixture fixture;
    QList<QUuid> ids;
    for (const int n : captures)
        ids << id(n);
    TraySaveSession session(ids, fixture.model(), fixture.library.clock);
    // Typed with its extension, which must not be doubled: one capture gives "Login flow.png", and
    // with several the number goes in front of it, as in "Login flow 01.png".
    session.setName(u"Login flow.png"_qs);
    QCOMPARE(session.filenameHint(), hint);
    session.chooseDestination(fixture.shots());
    const QString elsewhere = fixture.library.dir.path();
    // This export has to come after the session is made. Done earlier, the capture would be
    // dropped on opening, and the remaining two would be numbered 01 and 02.
    if (leftBefore != 0)
        (void)test::run(fixture.model().exportRecord(id(leftBefore), u"Elsewhere"_qs, elsewhere));

    QVERIFY(test::run(session.save()));
    QCOMPARE(test::filesIn(fixture.shots()), files);
    // The capture exported elsewhere does not count as saved by this session: the third row
    // expects 2, not 3.
    QCOMPARE(session.savedCount(), files.size());
    QVERIFY(session.didSave());
    QVERIFY(!session.isSaving());
    QVERIFY(!session.canSave()); // saved: the controller closes it
}

void tst_TraySaveSession::failedExportStopsAndARetryContinues()
{
    TrayFixture fixture;
    TraySaveSession session({id(1), id(2), id(3)}, fixture.model(), fixture.library.clock);
    session.setName(u"Flow"_qs);
    session.chooseDestination(fixture.shots());
    // The bytes are kept so that the original can be put back for the retry. With the file gone,
    // the second export fails after the first has already succeeded.
    const QByteArray second = test::readFile(fixture.original(2));
    QFile::remove(fixture.original(2));

    QVERIFY(!test::run(session.save()));
    QVERIFY2(session.error()->startsWith(u"Saved 1 of 3. "_qs), qPrintable(*session.error()));
    QVERIFY(!session.didSave());
    QCOMPARE(test::filesIn(fixture.shots()), QStringList{u"Flow 01.png"_qs});
    // The saved capture has left the active ones and the failed one now leads them, so the preview
    // moves to it and a retry starts there.
    QCOMPARE(session.activeIDs(), (QList{id(2), id(3)})); // the third was not tried
    QCOMPARE(session.preview()->id, id(2));
    QVERIFY(session.canSave());

    QVERIFY(test::writeFile(fixture.original(2), second));
    // The retry takes up the same session: capture 2 still gets number 02, Flow 01.png is not
    // written a second time, and the saved count runs on from 1 to 3. Success also clears the
    // error of the first try.
    QVERIFY(test::run(session.save()));
    QCOMPARE(test::filesIn(fixture.shots()), (QStringList{u"Flow 01.png"_qs, u"Flow 02.png"_qs, u"Flow 03.png"_qs}));
    QCOMPARE(session.savedCount(), 3);
    QCOMPARE(session.error(), std::nullopt);
}

void tst_TraySaveSession::firstFailureShowsTheBareMessage()
{
    TrayFixture fixture;
    TraySaveSession session({id(1), id(2)}, fixture.model(), fixture.library.clock);
    session.setName(u"Flow"_qs);
    // The folder does not exist, so the very first export fails. With nothing saved, the message
    // comes without the "Saved 1 of 3." kind of opening that a later failure gets.
    session.chooseDestination(fixture.shots() + u"/Gone"_qs);
    QVERIFY(!test::run(session.save()));
    QCOMPARE(session.error(), GlimpseholdError::destinationMissing(fixture.shots() + u"/Gone"_qs).message());
    QCOMPARE(session.savedCount(), 0);
}

void tst_TraySaveSession::draftIsWrittenOnceTypingPauses()
{
    TrayFixture fixture;
    VirtualClock &clock = fixture.library.clock;
    LibraryModel &library = fixture.model();
    QSignalSpy writes(&library, &LibraryModel::recordsUpdated);
    // Capture 2 is given first, which shows that the draft goes to the first in the session's
    // order and not to the lowest id.
    TraySaveSession session({id(2), id(1)}, library, clock);

    // Keys fall at 0, 300 and 600 ms, and the loop ends at 900 ms. Each key restarts the 400 ms
    // pause; counted from the first key, a write would already have come at 400 ms.
    for (const QString &typed : {u"L"_qs, u"Lo"_qs, u"Log"_qs}) {
        session.setName(typed);
        clock.advance(300ms);
    }
    QCOMPARE(writes.count(), 0);
    clock.advance(100ms); // 0.4 s after the last key
    QCOMPARE(writes.count(), 1);
    QCOMPARE(library.record(id(2))->name, u"Log"_qs); // only the first capture carries the draft
    QCOMPARE(library.record(id(1))->name, QString());

    // Closing the form before the pause is over still writes what was typed.
    session.setName(u"Login"_qs);
    QCOMPARE(session.flushDraft(), std::nullopt);
    QCOMPARE(library.record(id(2))->name, u"Login"_qs);
    QCOMPARE(library.record(id(2))->draftDestinationPath, std::nullopt);
    // The flush also uses up the pending write. Well past the pause the count is still 2: one
    // write from the pause, one from the flush.
    clock.advance(1s);
    QCOMPARE(writes.count(), 2);

    // A write that fails is shown in the form, and returned to whoever closes it.
    fixture.library.blockDocument();
    // From here the library cannot write its document, so the flush has a failure to report.
    session.setName(u"Login 2"_qs);
    const auto failure = session.flushDraft();
    QVERIFY(failure);
    QVERIFY(failure->startsWith(u"Your draft couldn’t be saved: "_qs));
    QCOMPARE(session.error(), failure);
}

void tst_TraySaveSession::choosingAFolderListsItOnce()
{
    TrayFixture fixture;
    const QString base = fixture.library.dir.path() + u'/';
    FolderPreferences folders;
    // B is recorded before A, so A, the more recent, heads the list and is also where the session
    // starts.
    folders.recordSuccessfulDestination(base + u"B"_qs);
    folders.recordSuccessfulDestination(base + u"A"_qs);
    fixture.store().setFolderPreferences(folders);
    fixture.library.open();
    TraySaveSession session({id(1)}, fixture.model(), fixture.library.clock);
    QCOMPARE(session.folderChoices(), (QStringList{base + u"A"_qs, base + u"B"_qs}));

    // The path is reduced to plain B before it is looked up. Compared as typed, it would be listed
    // as a third folder.
    session.chooseDestination(base + u"A/../B/"_qs); // listed: it keeps its place
    QCOMPARE(session.folderChoices(), (QStringList{base + u"A"_qs, base + u"B"_qs}));
    QCOMPARE(session.destinationURL(), base + u"B"_qs);
    QCOMPARE(fixture.model().record(id(1))->draftDestinationPath, base + u"B"_qs); // written at once

    session.chooseDestination(base + u"C"_qs); // new: first
    QCOMPARE(session.folderChoices(), (QStringList{base + u"C"_qs, base + u"A"_qs, base + u"B"_qs}));
}

void tst_TraySaveSession::namesAreCheckedInEveryNumberedForm_data()
{
    QTest::addColumn<int>("captures");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("visibleError"); // empty: none
    QTest::addColumn<QString>("hint");
    QTest::newRow("one, empty") << 1 << QString() << QString() << u".png is added automatically"_qs;
    QTest::newRow("several, empty") << 2 << QString() << QString() << u"A shared name, numbered automatically"_qs;
    QTest::newRow("only spaces") << 1 << u"  "_qs << u"Enter a name."_qs << u".png is added automatically"_qs;
    // With ".png" this makes 233 bytes and is accepted. In the next row " 01.png" brings the same
    // name to 236, which is too long, so the check has to measure the finished file name and not
    // the typed one.
    QTest::newRow("one, 229 bytes") << 1 << QString(229, u'a') << QString() << QString(229, u'a') + u".png"_qs;
    QTest::newRow("several, 229 bytes: numbered it is too long")
        << 2 << QString(229, u'a') << u"That name is too long."_qs << u"A shared name, numbered automatically"_qs;
}

void tst_TraySaveSession::namesAreCheckedInEveryNumberedForm()
{
    QFETCH(int, captures);
    QFETCH(QString, name);
    QFETCH(QString, visibleError);
    QFETCH(QString, hint);
    TrayFixture fixture;
    TraySaveSession session(captures == 1 ? QList{id(1)} : QList{id(1), id(2)}, fixture.model(),
                            fixture.library.clock);
    session.setName(name);
    QCOMPARE(session.visibleError(), visibleError.isEmpty() ? std::nullopt : std::optional(visibleError));
    QCOMPARE(session.filenameHint(), hint);
    // An untouched empty name has a validation message but no visible error: saving is barred
    // although the form shows no complaint.
    QCOMPARE(session.canSave(), !session.validationMessage());
}

void tst_TraySaveSession::formHeight_data()
{
    QTest::addColumn<int>("folders");
    QTest::addColumn<bool>("withError");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<qreal>("height");
    // A second folder adds 36, from 230 to 266, but five add only 18 more, so the list stops
    // growing with its entries. With none, the form is 4 taller than with one. An error line adds
    // 32, and the saved form is 140 high even with a folder listed.
    QTest::newRow("no folders") << 0 << false << false << 234.0;
    QTest::newRow("one folder") << 1 << false << false << 230.0;
    QTest::newRow("two folders") << 2 << false << false << 266.0;
    QTest::newRow("five folders") << 5 << false << false << 284.0;
    QTest::newRow("one folder and an error line") << 1 << true << false << 262.0;
    QTest::newRow("saved") << 1 << false << true << 140.0;
}

void tst_TraySaveSession::formHeight()
{
    QFETCH(int, folders);
    QFETCH(bool, withError);
    QFETCH(bool, saved);
    QFETCH(qreal, height);
    TrayFixture fixture;
    FolderPreferences recent;
    for (int n = 0; n < folders; ++n)
        recent.recordSuccessfulDestination(fixture.library.dir.path() + u"/F%1"_qs.arg(n));
    // Without a last destination the session opens with no folder chosen, and the recent folders
    // alone make up the list being measured.
    recent.lastDestinationPath.reset();
    fixture.store().setFolderPreferences(recent);
    fixture.library.open();
    TraySaveSession session({id(1)}, fixture.model(), fixture.library.clock);
    // A slash is not allowed in a name, so this brings up the error line.
    if (withError)
        session.setName(u"a/b"_qs);
    if (saved) {
        session.setName(u"Done"_qs);
        session.chooseDestination(fixture.shots());
        QVERIFY(test::run(session.save()));
    }
    QCOMPARE(session.contentHeight(), height);
}

GLIMPSEHOLD_TEST_GUILESS_MAIN(tst_TraySaveSession)
#include "tst_traysavesession.moc"
