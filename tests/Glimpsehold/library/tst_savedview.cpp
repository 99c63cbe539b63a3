/*
 * Drives the Saved view of the library window from outside: each test saves records into folders,
 * builds the view over them, then clicks, routes or steps a clock and checks the view, the stored
 * setting, the library and the alerts. SavedFixture holds the pieces together, and its open() must
 * run before make(), because make() dereferences the settings that open() creates. Requests to the
 * desktop are only written down in lists, and questions are answered by the ScriptedDialogs that
 * init() builds anew. Highlight timing moves by advancing the virtual clock, while library work
 * that ends later is polled with the QTRY macros.
 */
#include "LibraryWindowFixture.h"
#include "TestMain.h"

#include "../../GlimpseholdCore/services/library/ModelChecks.h"

#include "library/MissingFilesBanner.h"
#include "library/SavedActions.h"
#include "library/SavedGroupCard.h"
#include "services/library/SavedItemModel.h"
#include "library/SavedGroupHeader.h"
#include "library/SavedView.h"
#include "library/ScreenshotGridRules.h"
#include "library/ShellIconButton.h"
#include "looks/ThumbnailView.h"

#include "TestSupport.h"
#include "shared/FileDialogs.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace glimpsehold;
using namespace glimpsehold::test;
using namespace std::chrono_literals;

namespace {

// Lets a whole menu be compared with one expected list, so a wrong order or an extra entry fails
// as well as a missing one.
QStringList titles(const QList<CardAction> &actions)
{
    QStringList list;
    for (const CardAction &action : actions)
        list << action.title;
    return list;
}

/// The Saved view over records saved into "Alpha" (1, 2) and "Beta" (3), shown.
struct SavedFixture {
    // Members are destroyed in reverse order, so the view goes before the settings, clock and
    // window it was built on. Keep it declared after them.
    LibraryWindowFixture window;
    VirtualClock clock;
    std::unique_ptr<LibraryWindowSettings> settings;
    std::unique_ptr<SavedView> view;
    // Paths handed to the desktop callbacks of make(), in the order of the calls.
    QStringList opened;
    QStringList foldersOpened;
    QStringList shown;

    QString alpha() const { return window.files.folder(u"Alpha"_qs); }
    QString beta() const { return window.files.folder(u"Beta"_qs); }
    // The numbers are the ones tests pass to LibraryFixture::uuid() to find a record again:
    // uuid(3) is "Three", the only one in Beta.
    QList<ScreenshotRecord> twoFolders() const
    {
        return {window.files.savedRecord(1, u"One"_qs, alpha()), window.files.savedRecord(2, u"Two"_qs, alpha()),
                window.files.savedRecord(3, u"Three"_qs, beta())};
    }
    // Returns the library so that a test can change it behind the view's back.
    LibraryModel &open(const QList<ScreenshotRecord> &records)
    {
        window.open(records);
        settings = std::make_unique<LibraryWindowSettings>(window.context.preferences());
        return window.library();
    }
    // Can be called again to get a second view over the same library and preferences. The new view
    // is built first and then replaces the old one, so a reference from an earlier call dangles
    // afterwards.
    SavedView &make()
    {
        SavedView::Desktop desktop;
        // The comma expression records the path and then returns true, so the view sees an open
        // that worked and has no failure to report.
        desktop.openFile = [this](const QString &file) { return opened << file, true; };
        desktop.openFolder = [this](const QString &folder) { return foldersOpened << folder, true; };
        desktop.showInFileManager = [this](const QString &file) { shown << file; };
        view = std::make_unique<SavedView>(
            ScreenshotGrid::Models{window.library(), window.router(), *window.context.textRecognition, *settings},
            window.context.preferences(), desktop, clock);
        // The width matters: filmstripCounts() expects four columns from it, and the right-click
        // test needs free space after two cards.
        view->resize(900, 1400);
        view->show();
        return *view;
    }
    // The collapsed folders as one string, with a newline between paths. Empty means that no group
    // is collapsed.
    QString stored() const { return window.context.preferences().value(Preferences::collapsedSavedFolders); }
    void store(const QString &text) { window.context.preferences().setValue(Preferences::collapsedSavedFolders, text); }
};

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data supplies
// the rows for the test of the same name, and init() and cleanup() run around each row.
class tst_SavedView : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void groupsInTheLibrarysOrderWithBarOnlyForTwo();
    void expandCollapseAllAndToggleAreRemembered();
    void filmstripCounts_data();
    void filmstripCounts();
    void actionsPerState_data();
    void actionsPerState();
    void removalAsksInTheWordsOfTheSync();
    void pruningOnlyWhenTheGroupsChange();
    void revealMadeBeforeTheViewExistsIsTaken();
    void twoRevealsKeepTheSecondHighlight();
    void restoreIsOfferedOnceWhileItRuns();
    void failuresEndInOneAlert();
    void bannerCountsAndDealsWithAllMissingFiles();
    void rightClickBesideTheCardsOffersTheGroupsMenu();

private:
    // Optional, so that it can be built and destroyed around each test instead of living as long
    // as the test object.
    std::optional<ScriptedDialogs> m_dialogs;
};

void tst_SavedView::init()
{
    // Starts with no recorded alerts, so a check such as alerts.size() == 1 counts those of the
    // current test alone.
    m_dialogs.emplace();
}

void tst_SavedView::cleanup()
{
    // A failed QVERIFY returns from the test at once, so the reset belongs here and not at the end
    // of each test. The fixtures are locals of the test and are already gone by now, so the
    // dialogs outlive the views.
    m_dialogs.reset();
}

void tst_SavedView::groupsInTheLibrarysOrderWithBarOnlyForTwo()
{
    SavedFixture nothing;
    nothing.open(LibraryWindowFixture::captures(2)); // Inbox only
    SavedView &empty = nothing.make();
    QVERIFY(empty.emptyState()->isVisible());
    QVERIFY(!empty.banner());

    SavedFixture fixture;
    fixture.open(fixture.twoFolders());
    SavedView &view = fixture.make();
    QVERIFY(!view.emptyState()->isVisible());
    QCOMPARE(view.cards().size(), 2);
    QCOMPARE(view.cards().at(0)->folderPath(), fixture.alpha());
    QCOMPARE(view.cards().at(1)->folderPath(), fixture.beta());
    QVERIFY(view.expandCollapseBar()->isVisible());
    // Newest save first within a group; the grids follow the library.
    QCOMPARE(view.card(fixture.alpha())->grid()->itemModel()->rowCount(), 2);
    QCOMPARE(view.card(fixture.alpha())->header()->accessibleName(), u"Alpha, 2 screenshots"_qs);
    QCOMPARE(view.card(fixture.beta())->header()->accessibleName(), u"Beta, 1 screenshot"_qs);
    // The cards are the model's folder rows, each grid its folder's records.
    QCOMPARE(view.model().rowCount(), 2);
    QCOMPARE(view.card(fixture.alpha())->grid()->itemModel(), &view.model().records(0));
    QCOMPARE(view.card(fixture.beta())->grid()->itemModel(), &view.model().records(1));

    // Beta's only screenshot leaves: one folder, no bar.
    test::run(fixture.window.library().moveToTrash({LibraryFixture::uuid(3)}, LibraryModel::RemovalReason::user));
    // Nothing is polled here: the view already on screen must have dropped the row and the card by
    // the time the removal returns. card() gives null for a folder that has no group.
    QCOMPARE(view.model().rowCount(), 1);
    QCOMPARE(view.cards().size(), 1);
    QVERIFY(!view.card(fixture.beta()));
    QVERIFY(!view.expandCollapseBar()->isVisible());
}

void tst_SavedView::expandCollapseAllAndToggleAreRemembered()
{
    SavedFixture fixture;
    fixture.open(fixture.twoFolders());
    SavedView &view = fixture.make();
    AppRouter &router = fixture.window.router();
    // With nothing collapsed there is nothing to expand. The two buttons swap their states once
    // both groups are collapsed.
    QVERIFY(!view.expandAllButton()->isEnabled());
    QVERIFY(view.collapseAllButton()->isEnabled());

    router.setSelectedRecordID(LibraryFixture::uuid(1));
    view.collapseAllButton()->click();
    // Both paths are stored in the order of the cards, with no newline after the last.
    QCOMPARE(fixture.stored(), fixture.alpha() + u'\n' + fixture.beta());
    QCOMPARE(router.selectedRecordID(), std::nullopt);
    // A collapsed card has no grid at all, so the tests use grid() to tell whether a group is
    // open.
    QVERIFY(!view.card(fixture.alpha())->grid());
    QVERIFY(view.expandAllButton()->isEnabled());
    QVERIFY(!view.collapseAllButton()->isEnabled());

    // Expand All keeps the selection.
    router.setSelectedRecordID(LibraryFixture::uuid(1));
    view.expandAllButton()->click();
    QCOMPARE(fixture.stored(), QString());
    QCOMPARE(router.selectedRecordID(), LibraryFixture::uuid(1));
    QVERIFY(view.card(fixture.beta())->grid());

    // A click on a header collapses its group, clears the selection, and a new view remembers it.
    QTest::mouseClick(view.card(fixture.beta())->header(), Qt::LeftButton);
    QCOMPARE(fixture.stored(), fixture.beta());
    QCOMPARE(router.selectedRecordID(), std::nullopt);
    QVERIFY(!view.card(fixture.beta())->header()->isExpanded());
    // This destroys the first view, so "view" must not be used below. The new one has only the
    // library and the preferences to learn from, which shows that Beta's state was really stored.
    SavedView &again = fixture.make();
    QVERIFY(!again.card(fixture.beta())->grid());
    QVERIFY(again.card(fixture.alpha())->grid());

    // A stored folder without a group keeps Expand All on; pressing it empties the setting.
    fixture.store(u"/gone"_qs);
    SavedView &stale = fixture.make();
    // Alpha and Beta are both expanded here, so the button has to follow the stored list and not
    // the cards on screen.
    QVERIFY(stale.expandAllButton()->isEnabled());
    stale.expandAllButton()->click();
    QCOMPARE(fixture.stored(), QString());
}

void tst_SavedView::filmstripCounts_data()
{
    // Up to four screenshots are shown as they are. Above that, three thumbnails stay and the
    // badge counts the rest: 5 gives 3 and "+2", 12 gives 3 and "+9".
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("thumbnails");
    QTest::addColumn<QString>("badge");
    QTest::newRow("1") << 1 << 1 << QString();
    QTest::newRow("4") << 4 << 4 << QString();
    QTest::newRow("5") << 5 << 3 << u"+2"_qs;
    QTest::newRow("12") << 12 << 3 << u"+9"_qs;
}

void tst_SavedView::filmstripCounts()
{
    // Beside a name that keeps 90 pixels, or not at all.
    QVERIFY(SavedActions::filmstripFits(300, 194, 14));
    // 300 - 194 - 14 leaves 92 pixels for the name, which is enough. 297 - 194 - 14 leaves 89, one
    // too few.
    QVERIFY(!SavedActions::filmstripFits(297, 194, 14));
    QVERIFY(SavedActions::filmstripFits(0, 0, 14)); // no strip: nothing to leave out

    QFETCH(int, count);
    QFETCH(int, thumbnails);
    QFETCH(QString, badge);
    SavedFixture fixture;
    QList<ScreenshotRecord> records;
    // Numbers rise with n, so the last record appended is the one expected as the newest and
    // therefore first in the filmstrip.
    for (int n = 1; n <= count; ++n)
        records << fixture.window.files.savedRecord(n, u"Shot %1"_qs.arg(n), fixture.alpha());
    fixture.open(records);
    // Stored before make(), so the view starts with Alpha collapsed, the state in which the header
    // shows a filmstrip.
    fixture.store(fixture.alpha());
    SavedView &view = fixture.make();
    // This pointer is read again after toggle(), so a card has to keep its header object when it
    // expands.
    SavedGroupHeader *header = view.card(fixture.alpha())->header();
    QCOMPARE(header->filmstripThumbnails().size(), thumbnails);
    QCOMPARE(header->badgeText(), badge);
    // The newest saves come first.
    QCOMPARE(header->filmstripThumbnails().first()->path(), fixture.window.library().originalURL(records.last()));
    // Expanded: no filmstrip, and the grid is as tall as its cards, every one in view.
    view.toggle(fixture.alpha());
    QVERIFY(header->filmstripThumbnails().isEmpty());
    QCOMPARE(header->badgeText(), QString());
    ScreenshotGrid *grid = view.card(fixture.alpha())->grid();
    // The height depends on a layout that may need the event loop to run, hence the polling.
    QTRY_COMPARE(grid->height(), grid->heightForWidth(grid->width()));
    // Four columns must come out even when the width is reduced by one pixel and one column
    // spacing.
    QCOMPARE(ScreenshotGridRules::columnCount(grid->width() - 1 - ScreenshotGridRules::columnSpacing), 4);
    for (int row = 0; row < count; ++row)
        QVERIFY(grid->viewport()->rect().contains(grid->visualRect(grid->itemModel()->index(row))));
}

void tst_SavedView::actionsPerState_data()
{
    // Each row pairs a record's state with its menu in order. Text adds Copy Text in fourth place,
    // a missing file adds Restore File and Locate…, and the sync setting only changes the wording
    // of the last entry. A running restore keeps its entry in the menu but disables it.
    QTest::addColumn<bool>("missing");
    QTest::addColumn<bool>("restoring");
    QTest::addColumn<bool>("sync");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("disabled");
    const QString trash = u"Move to Trash…"_qs;
    QTest::newRow("file in place") << false << false << true << QString()
                                   << QStringList{u"Open"_qs, u"Show in File Manager"_qs, u"Copy Image"_qs, trash}
                                   << QStringList();
    QTest::newRow("with text, sync off")
        << false << false << false << u"words"_qs
        << QStringList{u"Open"_qs, u"Show in File Manager"_qs, u"Copy Image"_qs, u"Copy Text"_qs,
                       u"Remove from Library…"_qs}
        << QStringList();
    QTest::newRow("file missing") << true << false << true << u"words"_qs
                                  << QStringList{u"Open"_qs, u"Show in File Manager"_qs, u"Copy Image"_qs,
                                                 u"Copy Text"_qs, u"Restore File"_qs, u"Locate…"_qs, trash}
                                  << QStringList();
    QTest::newRow("restore running") << true << true << true << QString()
                                     << QStringList{u"Open"_qs, u"Show in File Manager"_qs, u"Copy Image"_qs,
                                                    u"Restore File"_qs, u"Locate…"_qs, trash}
                                     << QStringList{u"Restore File"_qs};
}

void tst_SavedView::actionsPerState()
{
    QFETCH(bool, missing);
    QFETCH(bool, restoring);
    QFETCH(bool, sync);
    QFETCH(QString, text);
    QFETCH(QStringList, titles);
    QFETCH(QStringList, disabled);
    // An empty string in the table stands for a record without text and is passed on as nullopt.
    SavedActions::RecordState state{missing, restoring, sync,
                                    text.isEmpty() ? std::nullopt : std::optional<QString>(text)};
    QString copied;
    // Only copyText is filled in, so Copy Text is the one action this test may perform.
    SavedActions::Commands commands;
    commands.copyText = [&copied](const QString &words) { copied = words; };
    const QList<CardAction> actions = SavedActions::actions(state, commands);
    // The fetched local "titles" hides the helper of the same name, so the helper is called with a
    // leading "::".
    QCOMPARE(::titles(actions), titles);
    QStringList off;
    for (const CardAction &action : actions) {
        if (!action.isEnabled)
            off << action.title;
    }
    QCOMPARE(off, disabled);
    // The removal entry closes the menu in every row; removalAsksInTheWordsOfTheSync() relies on
    // that when it takes last().
    QCOMPARE(actions.last().role, CardAction::Role::destructive);
    if (!text.isEmpty()) {
        // Open, Show in File Manager and Copy Image come first, so Copy Text is at index 3
        // whenever there is text.
        actions.at(3).perform();
        QCOMPARE(copied, text);
    }
}

void tst_SavedView::removalAsksInTheWordsOfTheSync()
{
    SavedFixture fixture;
    LibraryModel &library = fixture.open(fixture.twoFolders());
    SavedView &view = fixture.make();
    // A copy, because the record leaves the library below while its id and file path are still
    // needed.
    const ScreenshotRecord one = *library.record(LibraryFixture::uuid(1));

    // The answer is the index of the button: 0 is the removal, 1 is Cancel.
    m_dialogs->answer = 1; // Cancel
    CardAction::firstDestructive(view.actions(one))->perform();
    QCOMPARE(m_dialogs->alerts.last().message, u"Move “One” to the Trash?"_qs);
    QCOMPARE(m_dialogs->alerts.last().buttons, (QStringList{u"Move to Trash"_qs, u"Cancel"_qs}));
    QVERIFY(m_dialogs->alerts.last().informativeText.endsWith(u"(File manager sync is on in Settings.)"_qs));
    QVERIFY(library.record(one.id));

    library.setSyncsDeletionsWithFinder(false);
    m_dialogs->answer = 0;
    // The actions are built again because the title and the question depend on the sync setting,
    // which has just changed.
    const QList<CardAction> actions = view.actions(one);
    QCOMPARE(actions.last().title, u"Remove from Library…"_qs);
    actions.last().perform();
    QCOMPARE(m_dialogs->alerts.last().message, u"Remove “One” from the library?"_qs);
    QCOMPARE(m_dialogs->alerts.last().buttons.first(), u"Remove from Library"_qs);
    QCOMPARE(m_dialogs->alerts.last().informativeText,
             u"Glimpsehold’s copy goes to the Trash. The saved PNG in its folder is not touched."_qs);
    // The removal ends after perform() has returned, so its result is polled.
    QTRY_VERIFY(!library.record(one.id));
    QVERIFY(QFileInfo::exists(one.exportInfo->filePath)); // the saved PNG stays
}

void tst_SavedView::pruningOnlyWhenTheGroupsChange()
{
    SavedFixture fixture;
    LibraryModel &library = fixture.open(fixture.twoFolders());
    // Beta is a real group and "/gone" is not, so a prune would be visible as the loss of "/gone".
    fixture.store(u"/gone\n"_qs + fixture.beta());
    SavedView &view = fixture.make();
    // Made: nothing pruned yet.
    QCOMPARE(fixture.stored(), u"/gone\n"_qs + fixture.beta());

    // A record changes but the groups stay: nothing pruned.
    const QString elsewhere = fixture.alpha() + u"/Renamed.png"_qs;
    // The new name stays inside Alpha. The record's path changes, but the list of folders does
    // not.
    QVERIFY(QFile::rename(library.record(LibraryFixture::uuid(1))->exportInfo->filePath, elsewhere));
    library.locateExport(LibraryFixture::uuid(1), elsewhere);
    QCOMPARE(library.record(LibraryFixture::uuid(1))->exportInfo->filePath, elsewhere);
    QCOMPARE(fixture.stored(), u"/gone\n"_qs + fixture.beta());

    // Alpha's last screenshot leaves: the groups change, and only Beta stays stored.
    test::run(library.moveToTrash({LibraryFixture::uuid(1), LibraryFixture::uuid(2)},
                                  LibraryModel::RemovalReason::user));
    // Pruning drops every stored path without a group, so "/gone" goes now although it never had
    // anything to do with Alpha.
    QCOMPARE(fixture.stored(), fixture.beta());
    QVERIFY(!view.card(fixture.beta())->grid());

    // Beta's too: its entry goes, and a screenshot saved there later shows expanded.
    test::run(library.moveToTrash({LibraryFixture::uuid(3)}, LibraryModel::RemovalReason::user));
    QCOMPARE(fixture.stored(), QString());
    // Undo brings back only the last removal, which is Beta's screenshot. Had its entry been kept,
    // the group would return collapsed.
    test::run(library.undoLastRemoval());
    QVERIFY(view.card(fixture.beta())->grid());
}

void tst_SavedView::revealMadeBeforeTheViewExistsIsTaken()
{
    SavedFixture fixture;
    fixture.open(fixture.twoFolders());
    fixture.store(fixture.alpha() + u'\n' + fixture.beta());
    AppRouter &router = fixture.window.router();
    // Selection and reveal are both set while no view exists, so the new view must read the router
    // as it starts and not only listen for changes.
    router.setSelectedRecordID(LibraryFixture::uuid(1));
    router.setRevealFolderPath(fixture.beta());

    SavedView &view = fixture.make();
    // Taking a request clears it, so the same reveal is not carried out twice.
    QCOMPARE(router.revealFolderPath(), std::nullopt);
    QCOMPARE(fixture.stored(), fixture.alpha()); // Beta opened
    QVERIFY(view.card(fixture.beta())->grid());
    QCOMPARE(router.selectedRecordID(), LibraryFixture::uuid(1)); // the selection stays
    QCOMPARE(view.highlightedPath(), std::nullopt);

    // Opening the group happens at once, but scrolling and highlighting wait for this delay.
    fixture.clock.advance(SavedView::revealScrollDelay);
    QCOMPARE(view.highlightedPath(), fixture.beta());
    QVERIFY(view.card(fixture.beta())->isHighlighted());
    // The card's top is the target, limited by the scroll bar's maximum: a card near the end
    // cannot reach the top, and if everything fits the expected value is 0.
    QCOMPARE(view.scrollArea()->verticalScrollBar()->value(),
             std::min(view.card(fixture.beta())->y(), view.scrollArea()->verticalScrollBar()->maximum()));
    fixture.clock.advance(SavedView::highlightDuration);
    QCOMPARE(view.highlightedPath(), std::nullopt);
    QVERIFY(!view.card(fixture.beta())->isHighlighted());
}

void tst_SavedView::twoRevealsKeepTheSecondHighlight()
{
    SavedFixture fixture;
    fixture.open(fixture.twoFolders());
    SavedView &view = fixture.make();
    AppRouter &router = fixture.window.router();

    router.setRevealFolderPath(fixture.alpha());
    QCOMPARE(router.revealFolderPath(), std::nullopt); // taken while shown
    fixture.clock.advance(SavedView::revealScrollDelay);
    QCOMPARE(view.highlightedPath(), fixture.alpha());
    // Count from the moment Alpha lights up. Beta lights up at 500 ms plus the scroll delay.
    // Advancing by the highlight duration less 500 ms then passes Alpha's end but leaves Beta 500
    // ms, so an old timer that cleared whatever is lit would be caught. The last 500 ms end Beta's
    // highlight.
    fixture.clock.advance(500ms);
    router.setRevealFolderPath(fixture.beta());
    fixture.clock.advance(SavedView::revealScrollDelay);
    QCOMPARE(view.highlightedPath(), fixture.beta());
    // The first highlight's time runs out: the second stays.
    fixture.clock.advance(SavedView::highlightDuration - 500ms);
    QCOMPARE(view.highlightedPath(), fixture.beta());
    QVERIFY(!view.card(fixture.alpha())->isHighlighted());
    fixture.clock.advance(500ms);
    QCOMPARE(view.highlightedPath(), std::nullopt);
}

void tst_SavedView::restoreIsOfferedOnceWhileItRuns()
{
    SavedFixture fixture;
    LibraryModel &library = fixture.open(fixture.twoFolders());
    SavedView &view = fixture.make();
    const ScreenshotRecord three = *library.record(LibraryFixture::uuid(3));
    QVERIFY(QFile::remove(three.exportInfo->filePath));
    // The file was deleted outside the library, which is made to look at the disk again here.
    library.refreshFileStatus();
    QVERIFY(view.banner());

    // Kept on purpose, as "restore" refers into this list and is performed again once its enabled
    // state is out of date. The record has no text, so Restore File is at index 3.
    const QList<CardAction> before = view.actions(three);
    const CardAction &restore = before.at(3);
    QCOMPARE(restore.title, u"Restore File"_qs);
    QVERIFY(restore.isEnabled);
    restore.perform();
    QVERIFY(library.isRestoring(three.id));
    QVERIFY(!view.actions(three).at(3).isEnabled);
    restore.perform(); // a second click from a menu built before: nothing
    QTRY_VERIFY(!library.isRestoring(three.id));
    // Exactly one file: a second restore that really ran could show up as another file here or as
    // an alert below.
    QCOMPARE(filesIn(fixture.beta()), QStringList{u"Three.png"_qs});
    QVERIFY(m_dialogs->alerts.isEmpty());
    QTRY_VERIFY(!view.banner());
}

void tst_SavedView::failuresEndInOneAlert()
{
    SavedFixture fixture;
    LibraryModel &library = fixture.open(fixture.twoFolders());
    SavedView &view = fixture.make();
    const ScreenshotRecord one = *library.record(LibraryFixture::uuid(1));

    // Index 0 is Open and index 1 is Show in File Manager; each goes to its own callback.
    view.actions(one).at(0).perform();
    view.actions(one).at(1).perform();
    QCOMPARE(fixture.opened, QStringList{one.exportInfo->filePath});
    QCOMPARE(fixture.shown, QStringList{one.exportInfo->filePath});
    QVERIFY(m_dialogs->alerts.isEmpty());

    // The saved file is gone: the library's own message, under the app's name.
    QVERIFY(QFile::remove(one.exportInfo->filePath));
    // The callback would accept any path, so the alert must come from a check made before the
    // desktop is asked.
    view.actions(one).at(0).perform();
    QCOMPARE(m_dialogs->alerts.size(), 1);
    QCOMPARE(m_dialogs->alerts.last().message, u"Glimpsehold"_qs);
    QCOMPARE(m_dialogs->alerts.last().informativeText, GlimpseholdError::exportMissing(u"One.png"_qs).message());
    // Locate… cancelled: nothing.
    view.actions(one).at(4).perform();
    // Locate… is at index 4 only in the menu of a missing file; the ordinary menu here has four
    // entries. So the menu must already treat the file as missing, although refreshFileStatus()
    // was not called.
    QCOMPARE(m_dialogs->alerts.size(), 1);

    // The folder button opens the folder itself, or says it is gone.
    view.card(fixture.beta())->folderButton()->click();
    QCOMPARE(fixture.foldersOpened, QStringList{fixture.beta()});
    // Only the directory goes, not the record, so the card and its button are expected to remain.
    QVERIFY(QDir(fixture.beta()).removeRecursively());
    view.card(fixture.beta())->folderButton()->click();
    QCOMPARE(m_dialogs->alerts.last().informativeText,
             u"This folder is no longer available. It may have been moved or its drive disconnected."_qs);
}

void tst_SavedView::bannerCountsAndDealsWithAllMissingFiles()
{
    QCOMPARE(MissingFilesBanner::title(1), u"1 saved screenshot can’t be found"_qs);
    QCOMPARE(MissingFilesBanner::title(3), u"3 saved screenshots can’t be found"_qs);
    QCOMPARE(MissingFilesBanner::removalQuestion(1), u"Remove 1 missing screenshot from the library?"_qs);
    QCOMPARE(MissingFilesBanner::removalQuestion(3), u"Remove 3 missing screenshots from the library?"_qs);
    // The summary takes the number restored and a list of failure messages, whose length gives the
    // second count. Without failures there is no summary.
    QCOMPARE(MissingFilesBanner::restoreSummary({2, {u"Gone."_qs}}), u"Restored 2. Couldn’t restore 1: Gone."_qs);
    QCOMPARE(MissingFilesBanner::restoreSummary({3, {}}), std::nullopt);

    SavedFixture fixture;
    LibraryModel &library = fixture.open(fixture.twoFolders());
    SavedView &view = fixture.make();
    QVERIFY(!view.banner());
    // One file from each folder, so the banner has to count across groups. Record 2 keeps its file
    // and must not be included.
    for (const int n : {1, 3})
        QVERIFY(QFile::remove(library.record(LibraryFixture::uuid(n))->exportInfo->filePath));
    library.refreshFileStatus();
    MissingFilesBanner *banner = view.banner();
    QVERIFY(banner);
    QCOMPARE(banner->titleText(), u"2 saved screenshots can’t be found"_qs);

    // Cancel changes nothing; Remove takes every record missing now.
    m_dialogs->answer = 1;
    banner->removeButton()->click();
    QCOMPARE(m_dialogs->alerts.last().message, u"Remove 2 missing screenshots from the library?"_qs);
    QCOMPARE(library.missingExports().size(), 2);

    // One of them cannot be written again: the summary stays in place of the explanation.
    QVERIFY(QFile::remove(library.originalURL(*library.record(LibraryFixture::uuid(3)))));
    // Record 3 has now lost the library's own copy too, so there is nothing to write its file
    // from. Record 1 can still be restored, which gives one success and one failure.
    banner->restoreButton()->click();
    // The restore goes on after the click returns. The same banner object is read afterwards, so
    // it must survive the count falling from 2 to 1.
    QVERIFY(banner->isWorking());
    QTRY_VERIFY(!banner->isWorking());
    QCOMPARE(banner->titleText(), u"1 saved screenshot can’t be found"_qs);
    QVERIFY(banner->explanationText().startsWith(u"Restored 1. Couldn’t restore 1: "_qs));

    m_dialogs->answer = 0;
    banner->removeButton()->click();
    // The view is asked again instead of using the old pointer, as the banner is gone once nothing
    // is missing.
    QTRY_VERIFY(!view.banner());
    QVERIFY(!library.record(LibraryFixture::uuid(3)));
}

void tst_SavedView::rightClickBesideTheCardsOffersTheGroupsMenu()
{
    SavedFixture fixture;
    fixture.open(fixture.twoFolders());
    SavedView &view = fixture.make();
    SavedGroupCard *alpha = view.card(fixture.alpha());
    ScreenshotGrid *grid = alpha->grid();
    // Two cards in a row made for more: the space after them is the group's.
    const QRect second = grid->visualRect(grid->itemModel()->index(1));
    // 40 pixels past the second card, level with its middle. The check below makes sure that the
    // point hits no card.
    const QPoint empty(second.right() + 40, second.center().y());
    QVERIFY(!grid->indexAt(empty).isValid());
    QContextMenuEvent press(QContextMenuEvent::Mouse, empty, grid->viewport()->mapToGlobal(empty));
    // sendEvent() returns only when the event has been handled, so the menu has to open without
    // blocking; a modal one would stop the test here.
    QCoreApplication::sendEvent(grid->viewport(), &press);
    // The search goes through all descendants, the grid included. It must come before the click on
    // a card, or that card's menu could be found instead.
    QMenu *menu = alpha->findChild<QMenu *>();
    QVERIFY(menu);
    QCOMPARE(menu->actions().size(), 1);
    QCOMPARE(menu->actions().first()->text(), SavedActions::showFolderEntry());
    menu->actions().first()->trigger();
    QCOMPARE(fixture.foldersOpened, QStringList{fixture.alpha()});
    menu->close();

    // On a card, the card's own menu.
    const QPoint onCard = grid->visualRect(grid->itemModel()->index(0)).center();
    QContextMenuEvent onItem(QContextMenuEvent::Mouse, onCard, grid->viewport()->mapToGlobal(onCard));
    QCoreApplication::sendEvent(grid->viewport(), &onItem);
    // The card's menu is searched for under the grid, and last() takes the newest one there.
    const QList<QMenu *> menus = grid->findChildren<QMenu *>();
    QVERIFY(!menus.isEmpty());
    QCOMPARE(menus.last()->actions().first()->text(), u"Open"_qs);
    menus.last()->close();
}

// The .moc include has to follow because a class with Q_OBJECT is defined in this .cpp, and it
// needs that class to be complete.
GLIMPSEHOLD_TEST_MAIN(tst_SavedView)
#include "tst_savedview.moc"
