#include "../library/ModelChecks.h"
#include "TestMain.h"
#include "TrayFixture.h"

#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using namespace glimpsehold;
using namespace std::chrono_literals;
using test::TrayFixture;

namespace {

// The ways something holds an open tray open (the table of holds).
enum class Hold { pin, pointer, fileDrag, interaction, trashConfirmation, inlineForm, menuReveal };

// Takes the hold (`held`), or lets it go.
void setHold(TrayFixture &fixture, Hold hold, bool held)
{
    TrayController &tray = *fixture.tray;
    switch (hold) {
    case Hold::pin:
        tray.togglePinned();
        return;
    case Hold::pointer: // taken already: the pointer opened the tray
        if (!held)
            tray.hoverChanged(false);
        return;
    case Hold::fileDrag:
        tray.setIsDropTargeted(held);
        return;
    case Hold::interaction:
        tray.interactionChanged(held);
        return;
    case Hold::trashConfirmation:
        held ? tray.moveToTrash() : tray.cancelPendingTrash();
        return;
    case Hold::inlineForm:
        held ? tray.nameAndSave() : tray.cancelInlineSave();
        return;
    case Hold::menuReveal:
        if (held)
            tray.revealFromMenu();
        else
            fixture.library.clock.advance(TrayController::menuRevealHold);
        return;
    }
}

} // namespace

class tst_TrayController : public QObject {
    Q_OBJECT
private slots:
    // state, visibility, mode and displays
    void modeAtConstruction_data();
    void modeAtConstruction();
    void modeChangesOnlyWhenTheRuleGivesAnotherMode();
    void displayTrayFollowsItsDisplay();
    void repluggedDisplayIsFoundByItsIdentity();
    void launchActivationWaitsForAScreen();
    void hideKeepsTheTypedDraftAndDropsTheForm();
    void hideShowsADraftThatCouldNotBeWritten();
    void anchorAndRefitFollowVisibilityAndInteractions();

    // expansion and collapse
    void eachHoldKeepsTheTrayOpen_data();
    void eachHoldKeepsTheTrayOpen();
    void floatingIslandOpensAfterThePointerRests();
    void headerClosesAndOutsideClicksRespectTheForm();
    void interactionsCountAndRefitAtTheEnd();

    // actions
    void trashWaitsForConfirmation();
    void trashAnswerStaysInSight();
    void pruningDropsWhatLeftTheInbox();
    void undoSaysRestoredOnlyWhenABatchCameBack();
    void dropsReportWhatTheyAdded_data();
    void dropsReportWhatTheyAdded();
    void dragsCarryCopiesNamedForTheUser();
    void escapeUndoesTheInnermostThing();

    // the inline form
    void formOpensOnceForInboxCaptures();
    void successClosesTheFormAfterItsCard();
    void saveWithoutAFolderAsksForOne();
    void lateChooserAnswerChangesNothing();
    void failedSaveKeepsTheFormUntilNothingIsLeft();
};

// --- state, visibility, mode and displays

void tst_TrayController::modeAtConstruction_data()
{
    QTest::addColumn<TrayMode>("stored");
    QTest::addColumn<bool>("notch");
    QTest::addColumn<TrayMode>("mode");
    QTest::newRow("top centre stored, notch found") << TrayMode::topCenter << true << TrayMode::notch;
    QTest::newRow("notch stored, no notch") << TrayMode::notch << false << TrayMode::topCenter;
    QTest::newRow("floating stays, notch") << TrayMode::floating << true << TrayMode::floating;
    QTest::newRow("floating stays, no notch") << TrayMode::floating << false << TrayMode::floating;
}

void tst_TrayController::modeAtConstruction()
{
    QFETCH(TrayMode, stored);
    QFETCH(bool, notch);
    QFETCH(TrayMode, mode);
    TrayFixture fixture;
    TrayPreferences preferences;
    preferences.mode = stored;
    preferences.isVisible = true; // never read back: every launch starts hidden and collapsed
    preferences.isCollapsed = false;
    preferences.isEnabled = false;
    fixture.store().setTrayPreferences(preferences);

    TrayController::Options options;
    options.detectHardwareNotch = [notch] { return notch; };
    TrayController &tray = fixture.make(std::move(options));
    QCOMPARE(tray.mode(), mode);
    QCOMPARE(tray.hardwareNotchAvailable(), notch);
    QVERIFY(!tray.isVisible());
    QVERIFY(tray.isCollapsed());
    QVERIFY(!tray.isEnabled());
    tray.show(); // switched off: nothing, and nothing saved
    QVERIFY(!tray.isVisible());
    QCOMPARE(fixture.store().trayPreferences(), preferences);

    // A display's tray is always on and takes the mode its display allows.
    const auto child = tray.makeDisplayTray(TrayMode::notch, false, {});
    QVERIFY(child->isEnabled());
    QCOMPARE(child->mode(), TrayMode::topCenter);
    QVERIFY(!child->persistsPreferences());
}

void tst_TrayController::modeChangesOnlyWhenTheRuleGivesAnotherMode()
{
    TrayFixture fixture;
    TrayController::Options options;
    options.detectHardwareNotch = [] { return true; };
    TrayController &tray = fixture.make(std::move(options));
    QSignalSpy changes(&tray, &TrayController::modeChanged);

    tray.setMode(TrayMode::topCenter); // the hardware has a notch: still the notch
    QCOMPARE(tray.mode(), TrayMode::notch);
    QCOMPARE(changes.count(), 0);
    QVERIFY(fixture.calls().isEmpty());

    tray.setMode(TrayMode::floating);
    QCOMPARE(tray.mode(), TrayMode::floating);
    QCOMPARE(changes.count(), 1);
    QCOMPARE(fixture.calls(), QStringList{u"mode changed"_qs});
    QCOMPARE(fixture.store().trayPreferences().mode, TrayMode::floating);
}

void tst_TrayController::displayTrayFollowsItsDisplay()
{
    TrayFixture fixture;
    TrayController &root = fixture.make();
    QSignalSpy expansions(&root, &TrayController::expanded);
    test::RecordingTrayPanel *childPanel = nullptr;
    auto child = root.makeDisplayTray(TrayMode::topCenter, false, [&](TrayController &) {
        auto made = std::make_unique<test::RecordingTrayPanel>();
        childPanel = made.get();
        return made;
    });
    child->show();
    child->hoverChanged(true);
    QCOMPARE(expansions.count(), 1); // the root tells it too
    QCOMPARE(childPanel->calls, (QStringList{u"collapse"_qs, u"show"_qs, u"expand"_qs}));
    QCOMPARE(fixture.panel, nullptr); // the root made no panel of its own
    // A display's tray stores nothing.
    QCOMPARE(fixture.store().trayPreferences(), TrayPreferences());
}

void tst_TrayController::repluggedDisplayIsFoundByItsIdentity()
{
    TrayFixture fixture;
    fixture.displays = {test::display(1, u"UUID-A"_qs), test::display(2, u"UUID-B"_qs, {1920, 0, 1280, 1024})};
    TrayController &tray = fixture.make();
    tray.displayConfigurationChanged();
    QCOMPARE(tray.displays(), fixture.displays);

    tray.setPreferredDisplay(2);
    QCOMPARE(tray.preferredDisplayUUID(), u"UUID-B"_qs);
    QCOMPARE(fixture.calls(), QStringList{u"mode changed"_qs});
    QCOMPARE(fixture.store().trayPreferences().preferredDisplayUUID, u"UUID-B"_qs);
    tray.setPreferredDisplay(2); // the same: nothing
    QVERIFY(fixture.calls().isEmpty());

    // Unplugged: the choice stays. Plugged in again under another number: found by its identity.
    fixture.displays = {test::display(1, u"UUID-A"_qs)};
    tray.displayConfigurationChanged();
    QCOMPARE(tray.preferredDisplayID(), std::optional<quint32>(2));
    fixture.displays << test::display(7, u"UUID-B"_qs, {1920, 0, 1280, 1024});
    tray.displayConfigurationChanged();
    QCOMPARE(tray.preferredDisplayID(), std::optional<quint32>(7));
    QCOMPARE(tray.preferredDisplayUUID(), u"UUID-B"_qs);

    tray.setPreferredDisplay(99); // not connected: no identity to keep
    QCOMPARE(tray.preferredDisplayUUID(), std::nullopt);
    tray.setPreferredDisplay(std::nullopt);
    QCOMPARE(fixture.store().trayPreferences().preferredDisplayID, std::nullopt);
}

void tst_TrayController::launchActivationWaitsForAScreen()
{
    VirtualClock *clock = nullptr;
    {
        // Switched off: no attempt at all.
        TrayFixture fixture;
        fixture.make().setIsEnabled(false);
        fixture.tray->activateAtLaunch();
        fixture.library.clock.advance(5s);
        QVERIFY(!fixture.tray->isVisible());
        QCOMPARE(fixture.panel, nullptr);
    }
    {
        // No screen for 30 passes: it gives up, and a screen found later changes nothing.
        TrayFixture fixture;
        clock = &fixture.library.clock;
        fixture.displays.clear();
        TrayController &tray = fixture.make();
        tray.activateAtLaunch();
        clock->advance(TrayController::launchRetryDelay * TrayController::launchPasses);
        fixture.displays = {test::display(1, u"UUID-A"_qs)};
        clock->advance(1s);
        QVERIFY(!tray.isVisible());
    }
    {
        // A second call starts over: the first attempt's end does not stop it.
        TrayFixture fixture;
        clock = &fixture.library.clock;
        fixture.displays.clear();
        TrayController &tray = fixture.make();
        tray.activateAtLaunch();
        clock->advance(500ms);
        tray.activateAtLaunch();
        clock->advance(2700ms); // 3.2 s after the first call, 2.7 s after the second
        QVERIFY(!tray.isVisible());
        fixture.displays = {test::display(1, u"UUID-A"_qs)};
        clock->advance(100ms);
        QVERIFY(tray.isVisible());
        QCOMPARE(tray.displays(), fixture.displays);
        QCOMPARE(fixture.calls().count(u"show"_qs), 1);
        clock->advance(5s); // nothing more
        QVERIFY(fixture.calls().isEmpty());
    }
    {
        // A screen at once: shown on the first pass, and an already visible tray ends the next attempt.
        TrayFixture fixture;
        TrayController &tray = fixture.make();
        tray.activateAtLaunch();
        QVERIFY(tray.isVisible());
        QVERIFY(fixture.store().trayPreferences().isVisible);
        fixture.calls();
        tray.activateAtLaunch();
        fixture.library.clock.advance(5s);
        QVERIFY(fixture.calls().isEmpty());
    }
}

void tst_TrayController::hideKeepsTheTypedDraftAndDropsTheForm()
{
    TrayFixture fixture;
    TrayController &tray = fixture.open();
    tray.nameAndSave(QList{TrayFixture::id(2)});
    tray.saveSession()->setName(u"Login"_qs); // typed, not yet written
    fixture.calls();

    tray.hide();
    QVERIFY(!tray.saveSession());
    QCOMPARE(fixture.model().record(TrayFixture::id(2))->name, u"Login"_qs);
    QCOMPARE(fixture.calls(),
             (QStringList{u"give keyboard back"_qs, u"hide"_qs, u"collapse"_qs}));
    QVERIFY(!tray.isVisible());
    QVERIFY(tray.isCollapsed());
    QVERIFY(!fixture.store().trayPreferences().isVisible);

    tray.hide(); // harmless twice
    QVERIFY(!tray.isVisible());
    QVERIFY(!fixture.model().presentedError());
}

void tst_TrayController::hideShowsADraftThatCouldNotBeWritten()
{
    TrayFixture fixture;
    TrayController &tray = fixture.open();
    tray.nameAndSave(QList{TrayFixture::id(1)});
    tray.saveSession()->setName(u"Login"_qs);
    fixture.library.blockDocument();

    tray.hide(); // the form goes: its failure must not go with it
    const auto error = fixture.model().presentedError();
    QVERIFY(error);
    QCOMPARE(error->title, u"Draft Not Saved"_qs);
    QVERIFY2(error->message.startsWith(u"Your draft couldn’t be saved: The library could not be saved."_qs),
             qPrintable(error->message));
    QVERIFY(!tray.saveSession());
}

void tst_TrayController::anchorAndRefitFollowVisibilityAndInteractions()
{
    TrayFixture fixture;
    TrayController &tray = fixture.make();
    QCOMPARE(tray.noticeAnchor(1), std::nullopt); // hidden: the panel is not asked
    QCOMPARE(fixture.panel, nullptr);
    tray.show();
    fixture.panel->anchor = QRectF(890, 0, 140, 28);
    QCOMPARE(tray.noticeAnchor(1), QRectF(890, 0, 140, 28));

    fixture.calls();
    tray.interactionChanged(true);
    tray.refreshContentLayout(); // a drag runs: the panel keeps its frame
    QVERIFY(fixture.calls().isEmpty());
    tray.interactionChanged(false);
    tray.refreshContentLayout();
    QCOMPARE(fixture.calls(), (QStringList{u"refit"_qs, u"refit"_qs}));
}

// --- expansion and collapse

void tst_TrayController::eachHoldKeepsTheTrayOpen_data()
{
    QTest::addColumn<Hold>("hold");
    QTest::newRow("pin") << Hold::pin;
    QTest::newRow("pointer") << Hold::pointer;
    QTest::newRow("file drag") << Hold::fileDrag;
    QTest::newRow("interaction") << Hold::interaction;
    QTest::newRow("trash confirmation") << Hold::trashConfirmation;
    QTest::newRow("inline form") << Hold::inlineForm;
    QTest::newRow("menu reveal") << Hold::menuReveal;
}

void tst_TrayController::eachHoldKeepsTheTrayOpen()
{
    QFETCH(Hold, hold);
    TrayFixture fixture;
    TrayController &tray = fixture.open();
    tray.click(TrayFixture::id(2), TraySelection::Modifier::none);
    setHold(fixture, hold, true);
    if (hold != Hold::pointer)
        tray.hoverChanged(false);
    QVERIFY(!tray.isCollapsed());
    QCOMPARE(tray.selection().selected, QSet{TrayFixture::id(2)});
    QVERIFY(!fixture.calls().contains(u"collapse"_qs));

    setHold(fixture, hold, false); // the last hold goes: closed at once
    QVERIFY(tray.isCollapsed());
    QVERIFY(tray.selection().selected.isEmpty());
    QVERIFY(fixture.calls().contains(u"collapse"_qs));
    QVERIFY(fixture.store().trayPreferences().isCollapsed);
}

void tst_TrayController::floatingIslandOpensAfterThePointerRests()
{
    TrayFixture fixture;
    TrayController::Options options;
    options.initialMode = TrayMode::floating;
    TrayController &tray = fixture.make(std::move(options));
    tray.show();
    VirtualClock &clock = fixture.library.clock;

    tray.hoverChanged(true);
    clock.advance(100ms);
    tray.hoverChanged(true); // the next sample does not restart the wait
    QVERIFY(tray.isCollapsed());
    clock.advance(80ms);
    QVERIFY(!tray.isCollapsed());

    tray.hoverChanged(false);
    QVERIFY(tray.isCollapsed());
    tray.hoverChanged(true);
    tray.hoverChanged(false); // left before the island opened
    clock.advance(1s);
    QVERIFY(tray.isCollapsed());
    tray.hoverChanged(true);
    tray.interactionChanged(true); // an interaction started meanwhile
    tray.interactionChanged(false);
    clock.advance(1s);
    QVERIFY(tray.isCollapsed());

    // The island's icon: open at once and held for a second though the pointer leaves.
    tray.hoverChanged(false);
    tray.revealFromMenu();
    QVERIFY(!tray.isCollapsed());
    clock.advance(999ms);
    QVERIFY(!tray.isCollapsed());
    clock.advance(1ms);
    QVERIFY(tray.isCollapsed());
}

void tst_TrayController::headerClosesAndOutsideClicksRespectTheForm()
{
    TrayFixture fixture;
    TrayController &tray = fixture.open();

    // The header closes the tray though the pointer is inside, and cancels a pending trash.
    tray.moveToTrash(QList{TrayFixture::id(1)});
    tray.togglePinned();
    tray.toggleCollapsed();
    QVERIFY(tray.isCollapsed());
    QVERIFY(tray.pendingTrashIDs().isEmpty());
    QVERIFY(!tray.isPinned());
    tray.toggleCollapsed();
    QVERIFY(!tray.isCollapsed());

    // The form keeps the tray as it is against the header; an outside click
    // closes the tray around it, keeping what was typed.
    tray.nameAndSave(QList{TrayFixture::id(1)});
    const QSharedPointer<TraySaveSession> form = tray.saveSession();
    form->setName(u"Draft"_qs);
    tray.toggleCollapsed();
    QVERIFY(!tray.isCollapsed());
    fixture.calls();
    tray.clickedOutside();
    QVERIFY(tray.isCollapsed());
    QCOMPARE(tray.saveSession(), form);
    QCOMPARE(form->focusResetRequest(), 1);
    QCOMPARE(fixture.model().record(TrayFixture::id(1))->name, u"Draft"_qs);
    QCOMPARE(fixture.calls(), (QStringList{u"leave keyboard"_qs, u"collapse"_qs})); // it stays with what was pressed

    // With the folder chooser up, an outside click only takes the keyboard from the field.
    tray.hoverChanged(true);
    tray.chooseInlineSaveFolder(false);
    tray.hoverChanged(false);
    tray.clickedOutside();
    QVERIFY(!tray.isCollapsed());
    QCOMPARE(form->focusResetRequest(), 2);

    // Pinned: an outside click changes nothing.
    fixture.panel->answerChooser(std::nullopt);
    tray.togglePinned();
    tray.clickedOutside();
    QVERIFY(!tray.isCollapsed());
}

void tst_TrayController::interactionsCountAndRefitAtTheEnd()
{
    TrayFixture fixture;
    TrayController &tray = fixture.open();
    tray.interactionChanged(true);
    tray.interactionChanged(true);
    tray.hoverChanged(false);
    tray.interactionChanged(false);
    QCOMPARE(tray.interactionCount(), 1);
    QVERIFY(!tray.isCollapsed());
    QVERIFY(fixture.calls().isEmpty());
    tray.interactionChanged(false); // the last one: refit, then closed
    QCOMPARE(fixture.calls(), (QStringList{u"refit"_qs, u"collapse"_qs}));
    tray.interactionChanged(false);
    QCOMPARE(tray.interactionCount(), 0);

    tray.islandMoveChanged(true); // only a floating island moves
    QCOMPARE(tray.interactionCount(), 0);
    QVERIFY(!fixture.calls().contains(u"island move"_qs));
}

// --- actions

void tst_TrayController::trashWaitsForConfirmation()
{
    TrayFixture fixture(4);
    LibraryModel &library = fixture.model();
    (void)test::run(library.exportRecord(TrayFixture::id(4), u"Kept"_qs, fixture.shots()));
    TrayController &tray = fixture.open();

    tray.moveToTrash(); // nothing selected
    tray.moveToTrash(QList{TrayFixture::id(4), TrayFixture::id(99)}); // saved or unknown only
    QVERIFY(tray.pendingTrashIDs().isEmpty());

    tray.moveToTrash(QList{TrayFixture::id(1), TrayFixture::id(4), TrayFixture::id(3)});
    QCOMPARE(tray.pendingTrashIDs(), (QList{TrayFixture::id(1), TrayFixture::id(3)}));
    QCOMPARE(library.inboxRecords().size(), 3); // nothing before the confirmation
    tray.hoverChanged(false);
    QVERIFY(!tray.isCollapsed());

    tray.confirmPendingTrash(); // the files move off the GUI thread
    QTRY_COMPARE(library.inboxRecords().size(), 1);
    QTRY_COMPARE(tray.message(), u"Moved 2 to the Trash."_qs);
    QVERIFY(!tray.isCollapsed()); // the answer is seen (trashAnswerStaysInSight)

    // A second message replaces the first and stays 3 s from its own start.
    fixture.library.clock.advance(2s);
    tray.moveAllToTrash();
    tray.confirmPendingTrash();
    QTRY_COMPARE(tray.message(), u"Moved 1 to the Trash."_qs);
    fixture.library.clock.advance(2s);
    QCOMPARE(tray.message(), u"Moved 1 to the Trash."_qs);
    fixture.library.clock.advance(1s);
    QCOMPARE(tray.message(), std::nullopt);

    tray.moveAllToTrash(); // an empty Inbox
    QVERIFY(tray.pendingTrashIDs().isEmpty());
}

void tst_TrayController::trashAnswerStaysInSight()
{
    // Two rows of tiles shrink to one as a capture goes: the pointer left
    // where "Move to Trash" was is outside the shorter tray.
    TrayFixture fixture(4);
    TrayController &tray = fixture.open();
    const auto trash = [&](int n) {
        tray.moveToTrash(QList{TrayFixture::id(n)});
        tray.confirmPendingTrash(); // the tray holds still while the file goes
        return TrayFixture::waitFor([&] { return tray.interactionCount() == 0; })
            && tray.message() == u"Moved 1 to the Trash."_qs;
    };
    QVERIFY(trash(1));
    for (int sample = 0; sample < 5; ++sample)
        tray.hoverChanged(false);
    fixture.library.clock.advance(TrayController::messageDuration - 1ms);
    QVERIFY(!tray.isCollapsed());
    QVERIFY(tray.message());
    QVERIFY(fixture.model().lastRemoval()); // and its Undo
    fixture.library.clock.advance(1ms); // the answer's time is over
    QCOMPARE(tray.message(), std::nullopt);
    QVERIFY(tray.isCollapsed());

    // The pointer goes back to the answer, then away: closed as it leaves.
    tray.hoverChanged(true);
    QVERIFY(trash(2));
    tray.hoverChanged(false);
    QVERIFY(!tray.isCollapsed());
    tray.hoverChanged(true);
    fixture.library.clock.advance(TrayController::messageDuration); // the pointer holds it now
    QVERIFY(!tray.isCollapsed());
    tray.hoverChanged(false);
    QVERIFY(tray.isCollapsed());

    // The pointer still over the tray as the answer shows: leaving closes it.
    tray.hoverChanged(true);
    QVERIFY(trash(3));
    tray.hoverChanged(true);
    tray.hoverChanged(false);
    QVERIFY(tray.isCollapsed());

    // A tray hidden or closed by a click outside keeps no hold for later.
    tray.hoverChanged(true);
    QVERIFY(trash(4));
    tray.clickedOutside();
    QVERIFY(tray.isCollapsed());
    tray.hoverChanged(true);
    tray.hoverChanged(false);
    QVERIFY(tray.isCollapsed());
}

void tst_TrayController::undoSaysRestoredOnlyWhenABatchCameBack()
{
    TrayFixture fixture;
    TrayController &tray = fixture.open();
    LibraryModel &library = fixture.model();
    (void)test::run(library.moveToTrash({TrayFixture::id(1)}, LibraryModel::RemovalReason::user));
    QVERIFY(library.lastRemoval());

    test::run(tray.undoLastRemoval());
    QCOMPARE(tray.message(), u"Screenshots restored."_qs);
    QCOMPARE(library.inboxRecords().size(), 3);
    fixture.library.clock.advance(TrayController::messageDuration);

    // A click that lands as the 10-second window ends restores nothing, and
    // says nothing.
    (void)test::run(library.moveToTrash({TrayFixture::id(2)}, LibraryModel::RemovalReason::user));
    fixture.library.clock.advance(LibraryModel::undoWindow);
    test::run(tray.undoLastRemoval());
    QCOMPARE(tray.message(), std::nullopt);
    QCOMPARE(library.inboxRecords().size(), 2);
}

void tst_TrayController::pruningDropsWhatLeftTheInbox()
{
    TrayFixture fixture(4);
    TrayController &tray = fixture.open();
    tray.click(TrayFixture::id(1), TraySelection::Modifier::none);
    tray.click(TrayFixture::id(2), TraySelection::Modifier::command);
    tray.moveToTrash(QList{TrayFixture::id(3)});
    tray.hoverChanged(false);

    // Saved elsewhere: confirming trashes nothing, and the tray stays as it is.
    (void)test::run(fixture.model().exportRecord(TrayFixture::id(3), u"Elsewhere"_qs, fixture.shots()));
    tray.confirmPendingTrash();
    QVERIFY(tray.pendingTrashIDs().isEmpty());
    QVERIFY(fixture.model().record(TrayFixture::id(3)));
    QVERIFY(!tray.isCollapsed());

    // Removed while pending: pruning drops it from the selection and the
    // confirmation; when the last pending one goes, the tray closes.
    tray.moveToTrash(QList{TrayFixture::id(2), TrayFixture::id(1)});
    (void)test::run(fixture.model().moveToTrash({TrayFixture::id(2)}, LibraryModel::RemovalReason::user));
    tray.pruneSelection();
    QCOMPARE(tray.pendingTrashIDs(), QList{TrayFixture::id(1)});
    QCOMPARE(tray.selection().selected, QSet{TrayFixture::id(1)});
    QVERIFY(!tray.isCollapsed());
    (void)test::run(fixture.model().exportRecord(TrayFixture::id(1), u"Saved"_qs, fixture.shots()));
    tray.pruneSelection();
    QVERIFY(tray.pendingTrashIDs().isEmpty());
    QVERIFY(tray.isCollapsed());
    QVERIFY(tray.selection().selected.isEmpty());

    // An idle form whose captures all left closes; a saving one would not.
    tray.nameAndSave(QList{TrayFixture::id(4)});
    (void)test::run(fixture.model().moveToTrash({TrayFixture::id(4)}, LibraryModel::RemovalReason::user));
    fixture.calls();
    tray.pruneSelection();
    QVERIFY(!tray.saveSession());
    QVERIFY(fixture.calls().contains(u"give keyboard back"_qs));
}

void tst_TrayController::dropsReportWhatTheyAdded_data()
{
    QTest::addColumn<QStringList>("files"); // "good", "bad" or "staged" each
    QTest::addColumn<int>("added");
    QTest::addColumn<QString>("label"); // empty: no feedback at all
    QTest::newRow("one image") << QStringList{u"good"_qs} << 1 << u"Added 1 image"_qs;
    QTest::newRow("one unreadable") << QStringList{u"bad"_qs} << 0 << u"Couldn’t add images"_qs;
    QTest::newRow("three, one unreadable")
        << QStringList{u"good"_qs, u"bad"_qs, u"good"_qs} << 2 << u"Added 2 · 1 skipped"_qs;
    QTest::newRow("the tray's own drag-outs") << QStringList{u"staged"_qs, u"staged"_qs} << 0 << QString();
    QTest::newRow("drag-outs among others") << QStringList{u"staged"_qs, u"good"_qs} << 1 << u"Added 1 image"_qs;
}

void tst_TrayController::dropsReportWhatTheyAdded()
{
    QFETCH(QStringList, files);
    QFETCH(int, added);
    QFETCH(QString, label);
    TrayFixture fixture;
    TrayController &tray = fixture.open();
    tray.click(TrayFixture::id(3), TraySelection::Modifier::none);
    QStringList paths;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString &kind = files[i];
        if (kind == u"staged") {
            paths << tray.dragURLs(TrayFixture::id(1));
            continue;
        }
        const QString path = fixture.library.dir.path() + u"/Drop/%1.png"_qs.arg(i);
        QVERIFY(kind == u"good" ? test::LibraryFixture::writeImage(path) : test::LibraryFixture::writeFile(path));
        paths << path;
    }

    QCOMPARE(test::run(tray.importDropped(paths)), added);
    if (label.isEmpty()) {
        QCOMPARE(tray.dropFeedback(), std::nullopt);
        QCOMPARE(tray.selection().selected, QSet{TrayFixture::id(3)});
        return;
    }
    QVERIFY(tray.dropFeedback());
    QCOMPARE(tray.dropFeedback()->label(), label);
    if (added > 0) {
        // The first capture of the drop alone is selected.
        const QList<ScreenshotRecord> records = fixture.model().records();
        const QUuid firstAdded = records.at(records.size() - added).id;
        QCOMPARE(tray.selection().selected, QSet{firstAdded});
    }
    fixture.library.clock.advance(1499ms);
    QVERIFY(tray.dropFeedback());
    fixture.library.clock.advance(1ms);
    QCOMPARE(tray.dropFeedback(), std::nullopt);
}

void tst_TrayController::dragsCarryCopiesNamedForTheUser()
{
    TrayFixture fixture;
    TrayController &tray = fixture.open();

    // An unselected tile carries itself alone, named as the user sees it.
    QStringList copies = tray.dragURLs(TrayFixture::id(2));
    QCOMPARE(copies.size(), 1);
    QCOMPARE(QFileInfo(copies.first()).fileName(), u"Capture 02.png"_qs);
    QVERIFY(copies.first().startsWith(fixture.stagingRoot() + u'/'));

    // A selected tile carries the selection in Inbox order; one that cannot
    // be copied is named in the message, and the others still go.
    tray.click(TrayFixture::id(1), TraySelection::Modifier::none);
    tray.click(TrayFixture::id(3), TraySelection::Modifier::shift);
    tray.click(TrayFixture::id(2), TraySelection::Modifier::command);
    QFile::remove(fixture.original(2));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^staging a dragged capture failed: “Capture 02.png” could not be written"_qs));
    copies = tray.dragURLs(TrayFixture::id(1));
    QCOMPARE(copies.size(), 2);
    QCOMPARE(QFileInfo(copies[0]).fileName(), u"Capture 03.png"_qs);
    QCOMPARE(QFileInfo(copies[1]).fileName(), u"Capture 01.png"_qs);
    QCOMPARE(tray.message(), u"Couldn’t prepare “Capture 02” for dragging."_qs);
}

void tst_TrayController::escapeUndoesTheInnermostThing()
{
    TrayFixture fixture;
    TrayController &tray = fixture.open();
    QVERIFY(!tray.escape()); // nothing to undo: the key goes on

    tray.click(TrayFixture::id(1), TraySelection::Modifier::none);
    tray.moveToTrash(QList{TrayFixture::id(2)});
    tray.nameAndSave(QList{TrayFixture::id(3)});
    QVERIFY(tray.escape()); // the form first
    QVERIFY(!tray.saveSession());
    QCOMPARE(tray.pendingTrashIDs(), QList<QUuid>()); // the form took over from the trash
    tray.moveToTrash(QList{TrayFixture::id(2)});
    QVERIFY(tray.escape()); // then the pending trash
    QVERIFY(tray.pendingTrashIDs().isEmpty());
    QCOMPARE(tray.selection().selected, QSet{TrayFixture::id(1)});
    QVERIFY(tray.escape()); // then the selection
    QVERIFY(tray.selection().selected.isEmpty());

    // A selection of captures no longer in the Inbox does not count.
    tray.click(TrayFixture::id(1), TraySelection::Modifier::none);
    (void)test::run(fixture.model().exportRecord(TrayFixture::id(1), u"Saved"_qs, fixture.shots()));
    QVERIFY(!tray.escape());
}

// --- the inline form

void tst_TrayController::formOpensOnceForInboxCaptures()
{
    {
        // Hidden: the form opens for the selection in Inbox order, shows and
        // expands the tray, takes the form's height and the keyboard.
        TrayFixture fixture;
        TrayController &tray = fixture.make();
        tray.click(TrayFixture::id(1), TraySelection::Modifier::none);
        tray.click(TrayFixture::id(3), TraySelection::Modifier::command);
        tray.nameAndSave();
        QVERIFY(tray.saveSession());
        QCOMPARE(tray.saveSession()->recordIDs(), (QList{TrayFixture::id(3), TrayFixture::id(1)}));
        QVERIFY(tray.isVisible());
        QVERIFY(!tray.isCollapsed());
        QCOMPARE(fixture.calls(),
                 (QStringList{u"collapse"_qs, u"show"_qs, u"expand"_qs, u"refit"_qs, u"take keyboard"_qs}));

        const QSharedPointer<TraySaveSession> form = tray.saveSession();
        tray.nameAndSave(QList{TrayFixture::id(2)}); // one at a time, even for other captures
        QCOMPARE(tray.saveSession(), form);
    }
    {
        // A pending trash stays when nothing qualifies, and gives way to the form.
        TrayFixture fixture;
        TrayController &tray = fixture.open();
        (void)test::run(fixture.model().exportRecord(TrayFixture::id(2), u"Kept"_qs, fixture.shots()));
        tray.moveToTrash(QList{TrayFixture::id(1)});
        tray.nameAndSave(); // nothing selected
        tray.nameAndSave(QList{TrayFixture::id(2)}); // saved already
        QVERIFY(!tray.saveSession());
        QCOMPARE(tray.pendingTrashIDs(), QList{TrayFixture::id(1)});
        tray.nameAndSave(QList{TrayFixture::id(2), TrayFixture::id(3)});
        QCOMPARE(tray.saveSession()->recordIDs(), QList{TrayFixture::id(3)});
        QVERIFY(tray.pendingTrashIDs().isEmpty());
    }
}

void tst_TrayController::successClosesTheFormAfterItsCard()
{
    TrayFixture fixture;
    TrayController &tray = fixture.open();
    tray.nameAndSave(QList{TrayFixture::id(1), TrayFixture::id(2)});
    const QSharedPointer<TraySaveSession> form = tray.saveSession();
    form->chooseDestination(fixture.shots());
    form->setName(u"Login flow"_qs);
    tray.hoverChanged(false);
    fixture.calls();

    tray.saveInline();
    tray.cancelInlineSave(); // Back while saving does nothing
    QVERIFY(TrayFixture::waitFor([&] { return form->didSave(); }));
    QCOMPARE(test::filesIn(fixture.shots()), (QStringList{u"Login flow 01.png"_qs, u"Login flow 02.png"_qs}));
    tray.cancelInlineSave(); // nor after the success card shows
    tray.pruneSelection(); // its captures left the Inbox, but the card stays
    QCOMPARE(tray.saveSession(), form);
    fixture.library.clock.advance(649ms);
    QCOMPARE(tray.saveSession(), form);
    QVERIFY(!tray.isCollapsed());
    fixture.library.clock.advance(1ms);
    QVERIFY(!tray.saveSession());
    QVERIFY(tray.isCollapsed()); // nothing else held it open
    QCOMPARE(fixture.calls(), (QStringList{u"give keyboard back"_qs, u"refit"_qs, u"collapse"_qs}));
}

void tst_TrayController::saveWithoutAFolderAsksForOne()
{
    TrayFixture fixture;
    TrayController &tray = fixture.open();
    tray.nameAndSave(QList{TrayFixture::id(2)});
    const QSharedPointer<TraySaveSession> form = tray.saveSession();
    form->setName(u"Report"_qs);
    QCOMPARE(form->destinationURL(), std::nullopt);
    fixture.calls();

    tray.saveInline();
    QCOMPARE(fixture.calls(), QStringList{u"choose folder"_qs});
    // No folder yet: where the naming window's chooser starts, never the
    // folder the app was started from.
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    QCOMPARE(fixture.panel->chooserStart, QFileInfo(pictures).isDir() ? pictures : QDir::homePath());
    QVERIFY(form->isChoosingFolder());
    tray.saveInline(); // the chooser is up: no second one
    QVERIFY(fixture.calls().isEmpty());
    fixture.panel->answerChooser(std::nullopt); // cancelled: the form stays, without a folder
    QVERIFY(!form->isChoosingFolder());
    QCOMPARE(tray.saveSession(), form);

    tray.saveInline();
    fixture.panel->answerChooser(fixture.shots()); // chosen: saved at once
    QCOMPARE(form->destinationURL(), fixture.shots());
    QVERIFY(TrayFixture::waitFor([&] { return form->didSave(); }));
    QVERIFY(QFile::exists(fixture.shots() + u"/Report.png"_qs));
    QCOMPARE(fixture.calls(), (QStringList{u"choose folder"_qs, u"take keyboard"_qs}));

    // The next form's chooser starts at the folder saved into last.
    fixture.library.clock.advance(TrayController::savedFormDuration);
    tray.nameAndSave(QList{TrayFixture::id(1)});
    tray.chooseInlineSaveFolder(false);
    QCOMPARE(fixture.panel->chooserStart, fixture.shots());
}

void tst_TrayController::lateChooserAnswerChangesNothing()
{
    TrayFixture fixture;
    TrayController &tray = fixture.open();
    tray.nameAndSave(QList{TrayFixture::id(1)});
    tray.chooseInlineSaveFolder(false);
    tray.hide(); // the form goes while the chooser is up
    fixture.calls();

    fixture.panel->answerChooser(fixture.shots());
    QVERIFY(!tray.saveSession());
    QVERIFY(fixture.calls().isEmpty());
    QCOMPARE(fixture.model().record(TrayFixture::id(1))->draftDestinationPath, std::nullopt);
}

void tst_TrayController::failedSaveKeepsTheFormUntilNothingIsLeft()
{
    TrayFixture fixture;
    TrayController &tray = fixture.open();
    tray.nameAndSave(QList{TrayFixture::id(1), TrayFixture::id(2)});
    const QSharedPointer<TraySaveSession> form = tray.saveSession();
    form->chooseDestination(fixture.shots());
    form->setName(u"Flow"_qs);
    QFile::remove(fixture.original(2));

    tray.saveInline();
    QVERIFY(TrayFixture::waitFor([&] { return !form->isSaving() && form->error(); }));
    fixture.library.clock.advance(1s);
    QCOMPARE(tray.saveSession(), form); // open with its error, for another try
    QVERIFY(form->error()->startsWith(u"Saved 1 of 2. "_qs));

    // The capture that failed is removed in the library window: nothing is left.
    (void)test::run(fixture.model().moveToTrash({TrayFixture::id(2)}, LibraryModel::RemovalReason::user));
    tray.pruneSelection();
    QVERIFY(!tray.saveSession());
}

GLIMPSEHOLD_TEST_GUILESS_MAIN(tst_TrayController)
#include "tst_traycontroller.moc"
