/*
 * Tests the Inbox of the library window: its empty state, selection, keys, menus, accessibility,
 * thumbnails and painting. Most tests open a library in a temporary folder through InboxFixture,
 * act on the real grid, and read the outcome from the router, the library or the recorded alerts.
 * Scripted dialogs are installed before each test and removed after it, so no alert waits for a
 * person. Thumbnail order and cancelling are tested on the request queue alone, with a loader that
 * answers on command, and the painting tests compare images or count paint events.
 */
#include "LibraryWindowFixture.h"
#include "NamingDoubles.h"
#include "TestMain.h"

#include "library/CardActionMenu.h"
#include "library/InboxView.h"
#include "library/LibraryPanes.h"
#include "library/ScreenshotItemDelegate.h"
#include "library/ThumbnailRequests.h"
#include "platform/time/Clock.h"
#include "shared/FileDialogs.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QCoro/QCoroFuture>
#include <QFuture>
#include <QMenu>
#include <QPainter>
#include <QPromise>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

#include <map>
#include <stop_token>

using namespace glimpsehold;
using namespace glimpsehold::test;

namespace {

/// The Inbox over the fixture's library, shown at a size of four columns.
struct InboxFixture {
    // The view is built from the settings and from the library and router inside the window
    // fixture, so it is declared after them and destroyed before them.
    LibraryWindowFixture window;
    std::unique_ptr<LibraryWindowSettings> settings;
    std::unique_ptr<InboxView> view;
    // The records handed to the naming callback, in order. This is how tests see that Return, a
    // double-click or the menu ran the main action.
    QList<QUuid> opened;

    InboxView &open(const QList<ScreenshotRecord> &records, bool withNaming = true)
    {
        // Must come first: opening the library fills the context that the preferences, the models
        // and the router are taken from below.
        window.open(records);
        settings = std::make_unique<LibraryWindowSettings>(window.context.preferences());
        const ScreenshotGrid::Models models{window.library(), window.router(), *window.context.textRecognition,
                                            *settings};
        std::function<void(const QUuid &)> naming;
        if (withNaming)
            naming = [this](const QUuid &id) { opened << id; };
        view = std::make_unique<InboxView>(models, naming);
        // Comes to 828 × 600. The size is set before showing, so the first layout already has its
        // final width.
        view->resize(4 * 194 + 52, 600);
        // Shown at once, because clicks, visibility checks and paints in the tests need a view on
        // screen.
        view->show();
        return *view;
    }
    [[nodiscard]] ScreenshotGrid &grid() const { return *view->grid(); }
    // In viewport coordinates, so send clicks at this point to grid.viewport(). Rows run newest
    // first: with captures(3), row 0 is record 3 and row 2 is record 1.
    [[nodiscard]] QPoint centreOf(int row) const
    {
        return grid().visualRect(grid().itemModel()->index(row)).center();
    }
};

/// Sends `key` to `widget`; whether something took it.
bool keyTaken(QWidget *widget, int key)
{
    // Sent directly and not through QTest::keyClick, which does not tell whether the key was
    // accepted. Qt offers an ignored key press to the parent widgets in turn, so false means that
    // nothing up to the window took it.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    return press.isAccepted();
}

/// The titles as the menu shows them ("&&" is a plain "&").
QStringList titles(const QMenu *menu)
{
    QStringList list;
    for (const QAction *action : menu->actions())
        list << QString(action->text()).replace(u"&&"_qs, u"&"_qs);
    return list;
}

/// Counts the paints `widget` receives.
struct PaintCount final : QObject {
    int paints = 0;
    // The union of all areas painted since a test last cleared it, not just the latest one.
    QRegion painted;
    explicit PaintCount(QWidget *widget) { widget->installEventFilter(this); }
    /// Waits until the widget stops painting: its thumbnails have answered and been drawn.
    [[nodiscard]] bool settles()
    {
        // Each try notes the count, waits 30 ms and compares: 5 before and 7 after means another
        // try, 7 and 7 ends the wait. The result is false if the widget is still painting when
        // qWaitFor times out.
        return QTest::qWaitFor([this] {
            const int before = paints;
            QTest::qWait(30);
            return paints == before;
        });
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            painted += static_cast<QPaintEvent *>(event)->region();
        }
        // Returning false passes every event on, so the widget paints as usual while it is
        // watched.
        return false;
    }
};

/// Thumbnails that arrive only when the test says so.
struct HeldLoader {
    // Every path in the order its load began, repeats included, so a test can check both the order
    // and how often a file was read.
    QStringList asked;
    // Holds one promise per file, so answer a load before the same file is asked for again; a
    // second load would replace the first promise. A std::map is used because unique_ptr values
    // can only be moved.
    std::map<QString, std::unique_ptr<QPromise<std::optional<QImage>>>> pending;
    std::map<QString, std::stop_token> giveUps; // of the last load of each file

    ThumbnailView::Loader loader()
    {
        // The path and the token are taken by value because the coroutine outlives the call that
        // starts it. All use of the captured pointer comes before the co_await, so going on after
        // an answer does not need the closure. The HeldLoader itself must outlive whatever can
        // still start loads.
        return [this](QString path, int, std::stop_token giveUp) -> QCoro::Task<std::optional<QImage>> {
            asked << path;
            giveUps[path] = giveUp;
            auto promise = std::make_unique<QPromise<std::optional<QImage>>>();
            QFuture<std::optional<QImage>> future = promise->future();
            promise->start();
            pending[path] = std::move(promise);
            // Suspends here until answer() finishes the promise, which is what keeps a load in
            // flight for as long as a test wants.
            co_return co_await future;
        };
    }
    void answer(const QString &path, std::optional<QImage> image)
    {
        // The entry is removed before the promise finishes, so a file asked for again afterwards
        // finds its place free. at() throws if the file has no load waiting.
        auto promise = std::move(pending.at(path));
        pending.erase(path);
        // The result has to be added before finish(), since a finished promise takes no more
        // results.
        promise->addResult(std::move(image));
        promise->finish();
    }
    [[nodiscard]] bool givenUp(const QString &path) const { return giveUps.at(path).stop_requested(); }
};

// Nothing has to exist at this path: the tests that use it load through HeldLoader, which never
// opens a file.
QString file(int number)
{
    return u"/Originals/%1.png"_qs.arg(number);
}

} // namespace

// Qt Test runs init and cleanup around every test, and around every row of the two tests that have
// a _data slot. The other slots run in the order declared here.
class tst_InboxView : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void emptyInboxOffersImportUnlessReadOnly();
    void clickSelectsAndEmptySpaceDeselects();
    void keysRunTheActionsOrPassOn();
    void keysPassOnWithoutActions();
    void contextMenuOffersTheItemsActions();
    void nameAndSaveOpensTheNamingWindowOfTheApp();
    void itemsAreButtonsWithTheirActionsForAssistiveTechnology();
    void tooltipsNameTheScreenshot();
    void trashAsksWithTheDisplayNameAndReportsAFailure();
    void listLayoutShowsRows();
    void thumbnailsNewestFirstOnceEachAndOnlyInView();
    void thumbnailsInViewAreAskedForOnceTheGridShows();
    void thumbnailLoadsScrolledAwayAreGivenUp_data();
    void thumbnailLoadsScrolledAwayAreGivenUp();
    void onlyThumbnailsInViewStayOnceTheGridIsQuiet();
    void liftedCardsShadowFadesInsideItsCell();
    void keyboardFocusShowsOnItsCard();
    void activationRepaintsTheCardsOnlyWhenTheirColoursChange_data();
    void activationRepaintsTheCardsOnlyWhenTheirColoursChange();
    void thePointerEnteringRepaintsOnlyTheCardUnderIt();

private:
    // An optional, so that each test gets a new object with no alerts recorded and the answer back
    // at 0, and so that destroying it puts the real dialogs back.
    std::optional<ScriptedDialogs> m_dialogs;
};

void tst_InboxView::init()
{
    m_dialogs.emplace();
}

void tst_InboxView::cleanup()
{
    // Runs after a failed test too, so scripted answers never leak into the next one.
    m_dialogs.reset();
}

void tst_InboxView::emptyInboxOffersImportUnlessReadOnly()
{
    InboxFixture fixture;
    InboxView &view = fixture.open({});
    QVERIFY(view.emptyState()->isVisible());
    QVERIFY(!view.grid()->isVisible());
    QVERIFY(view.importButton()->isEnabled());
    QCOMPARE(view.importButton()->text(), u"Import Images…"_qs);
    // The scripted open panel returns an empty list, as a cancelled one does.
    view.importButton()->click(); // cancelled: nothing imported
    QVERIFY(fixture.window.library().records().isEmpty());

    // A library written by a newer version takes nothing in.
    InboxFixture readOnly;
    // The document has to be in the folder before the library opens. That is also why this half
    // calls openExisting() and not the fixture's open(), which would start from a list of records.
    QVERIFY(LibraryFixture::writeFile(readOnly.window.files.library.documentPath(),
                                      readFile(QStringLiteral(GLIMPSEHOLD_TEST_DATA) +
                                               u"/library-documents/newer-version4.json"_qs)));
    readOnly.window.openExisting();
    readOnly.settings = std::make_unique<LibraryWindowSettings>(readOnly.window.context.preferences());
    InboxView other({readOnly.window.library(), readOnly.window.router(),
                     *readOnly.window.context.textRecognition, *readOnly.settings},
                    {});
    // This view was never shown. isEnabled(), unlike isVisible(), does not need it to be.
    QVERIFY(!other.importButton()->isEnabled());
}

void tst_InboxView::clickSelectsAndEmptySpaceDeselects()
{
    InboxFixture fixture;
    fixture.open(LibraryWindowFixture::captures(3));
    ScreenshotGrid &grid = fixture.grid();
    AppRouter &router = fixture.window.router();
    // Newest first.
    QCOMPARE(grid.itemModel()->id(0), LibraryFixture::uuid(3));

    // Rows hold records 3, 2 and 1, so row 1 is record 2. One click has to set both the router's
    // selection and the grid's own focus.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, fixture.centreOf(1));
    QCOMPARE(router.selectedRecordID(), LibraryFixture::uuid(2));
    QCOMPARE(grid.focusedID(), LibraryFixture::uuid(2));

    // Below the cards: background.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, QPoint(20, grid.viewport()->height() - 10));
    QCOMPARE(router.selectedRecordID(), std::nullopt);
    QCOMPARE(grid.focusedID(), std::nullopt);

    // The margin outside the items: background too.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, fixture.centreOf(0));
    QVERIFY(router.selectedRecordID());
    // Sent to the grid itself and not to its viewport, since this point lies outside the area that
    // holds the cards.
    QTest::mouseClick(&grid, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(router.selectedRecordID(), std::nullopt);

    // A selection cleared elsewhere takes the focus along; another record
    // takes it over, so the focus shows where the keys act.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, fixture.centreOf(0));
    // Set on the router, as other parts of the window would do it. The grid has to follow without
    // a click or key of its own.
    router.setSelectedRecordID(LibraryFixture::uuid(1));
    QCOMPARE(grid.focusedID(), LibraryFixture::uuid(1));
    router.setSelectedRecordID(std::nullopt);
    QCOMPARE(grid.focusedID(), std::nullopt);
}

void tst_InboxView::keysRunTheActionsOrPassOn()
{
    InboxFixture fixture;
    fixture.open(LibraryWindowFixture::captures(2));
    ScreenshotGrid &grid = fixture.grid();
    AppRouter &router = fixture.window.router();
    QVERIFY(!keyTaken(&grid, Qt::Key_Escape)); // idle: the window's

    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, fixture.centreOf(0));
    // Row 0 is the newer of two captures, so Return opens record 2.
    QVERIFY(keyTaken(&grid, Qt::Key_Return));
    QCOMPARE(fixture.opened, QList{LibraryFixture::uuid(2)});
    // A double-click as the window system delivers it: press, release, then the double-click.
    QTest::mouseDClick(grid.window()->windowHandle(), Qt::LeftButton, {},
                       grid.viewport()->mapTo(grid.window(), fixture.centreOf(1)));
    QCOMPARE(fixture.opened.last(), LibraryFixture::uuid(1));

    // Right moves focus and selection together.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, fixture.centreOf(0));
    QTest::keyClick(&grid, Qt::Key_Right);
    QCOMPARE(router.selectedRecordID(), LibraryFixture::uuid(1));

    // Delete asks first; cancelling keeps the record.
    m_dialogs->answer = 1;
    // The key counts as taken although the person then cancels: the grid acted on it by asking.
    QVERIFY(keyTaken(&grid, Qt::Key_Delete));
    QCOMPARE(m_dialogs->alerts.size(), 1);
    QVERIFY(fixture.window.library().record(LibraryFixture::uuid(1)));

    // The first Escape is used up by clearing the selection. Only with nothing selected does the
    // key pass on, so a window can still use it.
    QVERIFY(keyTaken(&grid, Qt::Key_Escape));
    QCOMPARE(router.selectedRecordID(), std::nullopt);
    QVERIFY(!keyTaken(&grid, Qt::Key_Escape)); // the second one is the window's
}

void tst_InboxView::keysPassOnWithoutActions()
{
    LibraryWindowFixture window;
    window.open(LibraryWindowFixture::captures(1));
    LibraryWindowSettings settings(window.context.preferences());
    // Builds the grid without an InboxView and gives it no actions, to test what it does with keys
    // that have nothing to run.
    ScreenshotGrid grid({window.library(), window.router(), *window.context.textRecognition, settings},
                        LibraryItemModel::Rows::inbox(), {});
    grid.resize(400, 400);
    grid.show();
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                      grid.visualRect(grid.itemModel()->index(0)).center());
    // A record is selected first. The keys below are then refused for want of an action and not
    // for want of a card.
    QCOMPARE(window.router().selectedRecordID(), LibraryFixture::uuid(1));
    QVERIFY(!keyTaken(&grid, Qt::Key_Return));
    QVERIFY(!keyTaken(&grid, Qt::Key_Delete));
    QVERIFY(!keyTaken(&grid, Qt::Key_Backspace));
    // Escape needs no action from outside, since clearing the selection is the grid's own work.
    QVERIFY(keyTaken(&grid, Qt::Key_Escape));
}

void tst_InboxView::contextMenuOffersTheItemsActions()
{
    InboxFixture fixture;
    fixture.open(LibraryWindowFixture::captures(1));
    ScreenshotGrid &grid = fixture.grid();
    const QModelIndex first = grid.itemModel()->index(0);
    // The test owns the menu and never pops it up, so nothing blocks. The actions are read and
    // triggered directly.
    std::unique_ptr<QMenu> menu(grid.makeContextMenu(first));
    QCOMPARE(titles(menu.get()), (QStringList{u"Name & Save…"_qs, u"Copy Image"_qs, u"Move to Trash…"_qs}));
    // Only the removal wears the destructive style.
    QCOMPARE(CardActionMenu::isDestructive(menu->actions().last()), true);
    QCOMPARE(CardActionMenu::isDestructive(menu->actions().first()), false);
    // Triggering the first entry runs the same naming callback as Return does.
    menu->actions().first()->trigger();
    QCOMPARE(fixture.opened, QList{LibraryFixture::uuid(1)});
}

void tst_InboxView::nameAndSaveOpensTheNamingWindowOfTheApp()
{
    LibraryWindowFixture window;
    window.open(LibraryWindowFixture::captures(2));
    FakeNamingPanel panel;
    // Set before the section is made, because the standard panes take the naming window from the
    // context.
    window.context.naming = std::make_shared<NamingCoordinator>(window.library(), panel.factory());
    LibraryWindowSettings settings(window.context.preferences());
    // makeSection returns a plain widget with no owner here, so the test holds it and casts it to
    // reach the Inbox inside.
    const std::unique_ptr<QWidget> section(
        LibraryPanes::standard(window.context).makeSection(LibrarySection::inbox, settings));
    auto *view = qobject_cast<InboxView *>(section.get());
    QVERIFY(view);
    view->resize(800, 600);
    view->show();
    ScreenshotGrid &grid = *view->grid();

    // From the menu.
    std::unique_ptr<QMenu> menu(grid.makeContextMenu(grid.itemModel()->index(1)));
    QCOMPARE(menu->actions().first()->text(), u"Name && Save…"_qs); // no mnemonic on "S"
    menu->actions().first()->trigger();
    QCOMPARE(panel.shows, 1);
    QCOMPARE(window.context.naming->currentRecord()->id, LibraryFixture::uuid(1));

    // Return on the selected card.
    window.router().setSelectedRecordID(grid.itemModel()->id(0));
    QVERIFY(keyTaken(&grid, Qt::Key_Return));
    QCOMPARE(window.context.naming->currentRecord()->id, LibraryFixture::uuid(2));
    // Asking for another record counts as a second show, one from the menu and one from Return.
    QCOMPARE(panel.shows, 2);

    // Without a naming window the command is absent and Return passes on.
    window.context.naming.reset();
    const std::unique_ptr<QWidget> bare(
        LibraryPanes::standard(window.context).makeSection(LibrarySection::inbox, settings));
    ScreenshotGrid &bareGrid = *qobject_cast<InboxView *>(bare.get())->grid();
    // Gives the grid a current card, so that Return is refused because there is no command and not
    // because no card has focus.
    bareGrid.setCurrentIndex(bareGrid.itemModel()->index(0));
    QVERIFY(!keyTaken(&bareGrid, Qt::Key_Return));
}

void tst_InboxView::itemsAreButtonsWithTheirActionsForAssistiveTechnology()
{
    InboxFixture fixture;
    fixture.open(LibraryWindowFixture::captures(2));
    ScreenshotGrid &grid = fixture.grid();
    // Qt keeps this interface in its own cache and owns it, so the test must not delete it.
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(&grid);
    QVERIFY(list);
    QCOMPARE(list->role(), QAccessible::List);
    QCOMPARE(list->childCount(), 2);
    // Children follow the rows, so child 1 is row 1, the older capture and record 1.
    QAccessibleInterface *item = list->child(1);
    QCOMPARE(item->role(), QAccessible::Button);
    const ScreenshotRecord record = *fixture.window.library().record(LibraryFixture::uuid(1));
    QCOMPARE(item->text(QAccessible::Name), fixture.window.library().displayName(record));
    QCOMPARE(item->text(QAccessible::Description), u"Press Return to name and save"_qs);
    QCOMPARE(list->indexOfChild(item), 1);
    QCOMPARE(list->child(1), item); // one interface per item

    QAccessibleActionInterface *actions = item->actionInterface();
    QVERIFY(actions);
    // The press action comes first, then the context menu's commands in the same order, with a
    // plain “&” where the menu's text has “&&”.
    QCOMPARE(actions->actionNames(), (QStringList{QAccessibleActionInterface::pressAction(), u"Name & Save…"_qs,
                                                  u"Copy Image"_qs, u"Move to Trash…"_qs}));
    actions->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(fixture.opened, QList{LibraryFixture::uuid(1)});
    m_dialogs->answer = 1; // cancelled
    // Run by name, this asks the same question as the menu's command. The refusal leaves the item
    // in place for the checks that follow.
    actions->doAction(u"Move to Trash…"_qs);
    QCOMPARE(m_dialogs->alerts.size(), 1);

    // Selection shows in the item's state; a record that leaves leaves an invalid item.
    fixture.window.router().setSelectedRecordID(LibraryFixture::uuid(1));
    QVERIFY(item->state().selected);
    QVERIFY(!list->child(0)->state().selected);
    // Now the first button is chosen, so the same action really removes the record.
    m_dialogs->answer = 0;
    actions->doAction(u"Move to Trash…"_qs);
    // The removal finishes later, since the files move on another thread, so the count is waited
    // for.
    QTRY_COMPARE(list->childCount(), 1);
    // The test still holds the old pointers, as a screen reader might. They have to stay usable
    // after the record is gone and report an invalid item with no actions.
    QVERIFY(!item->isValid());
    QVERIFY(actions->actionNames().isEmpty());
}

void tst_InboxView::tooltipsNameTheScreenshot()
{
    InboxFixture fixture;
    QList<ScreenshotRecord> records = LibraryWindowFixture::captures(2);
    // captures() lists the oldest first and the grid the newest first, so records[0] is row 1 and
    // records[1] is row 0.
    records[0].note = u"For the review"_qs;
    // This makes an image of 15 : 1. Of the two tooltips checked below, only this one gives its
    // size in pixels.
    records[1].pixelWidth = 12000;
    records[1].pixelHeight = 800;
    fixture.open(records);
    ScreenshotGrid &grid = fixture.grid();
    auto *delegate = qobject_cast<ScreenshotItemDelegate *>(grid.itemDelegate());
    LibraryModel &library = fixture.window.library();
    // Looks up the index and its rectangle on every call, because the change of layout below moves
    // the rows.
    const auto tip = [&](int row) {
        const QModelIndex index = grid.itemModel()->index(row);
        return delegate->toolTip(index, grid.visualRect(index), fixture.centreOf(row));
    };
    const QString withNote = library.displayName(*library.record(LibraryFixture::uuid(1)));
    const QString plain = library.displayName(*library.record(LibraryFixture::uuid(2)));
    QCOMPARE(tip(1), withNote + u"\nFor the review"_qs);
    QCOMPARE(tip(0), plain + u" — 12000 × 800"_qs);
    fixture.settings->setFileLayout(FileLayout::list);
    // The same record no longer gives its size in the list layout, only its name.
    QCOMPARE(tip(0), plain);
}

void tst_InboxView::trashAsksWithTheDisplayNameAndReportsAFailure()
{
    InboxFixture fixture;
    InboxView &view = fixture.open(LibraryWindowFixture::captures(2));
    LibraryModel &library = fixture.window.library();
    const ScreenshotRecord unnamed = *library.record(LibraryFixture::uuid(1));
    QVERIFY(unnamed.name.isEmpty());

    // Makes saving the library's document fail, so that the removal has to be undone or never take
    // effect.
    fixture.window.files.library.blockDocument(); // the removal cannot be saved
    view.confirmTrash(unnamed); // the files move off the GUI thread
    // Two alerts: the question, which the default answer 0 confirms, and then the report of the
    // failure. The second comes later, so it is waited for.
    QTRY_COMPARE(m_dialogs->alerts.size(), 2);
    QCOMPARE(m_dialogs->alerts.at(0).message, u"Move “"_qs + library.displayName(unnamed) + u"” to the Trash?"_qs);
    QCOMPARE(m_dialogs->alerts.at(0).buttons.first(), u"Move to Trash"_qs);
    QCOMPARE(m_dialogs->alerts.at(1).message, u"Couldn’t Move to Trash"_qs);
    QVERIFY(!m_dialogs->alerts.at(1).informativeText.isEmpty());
    QVERIFY(library.record(unnamed.id)); // nothing changed
    fixture.window.files.library.unblockDocument();

    // The same call works once the document can be written again, so the failed attempt left
    // nothing behind that stands in its way.
    view.confirmTrash(unnamed);
    QTRY_VERIFY(!library.record(unnamed.id));
    // Two alerts from the first attempt and one question from this one make 3. A fourth would be
    // another failure.
    QCOMPARE(m_dialogs->alerts.size(), 3); // asked, no failure
}

void tst_InboxView::listLayoutShowsRows()
{
    InboxFixture fixture;
    fixture.open(LibraryWindowFixture::captures(6));
    ScreenshotGrid &grid = fixture.grid();
    QCOMPARE(grid.viewMode(), QListView::IconMode);
    const QRect card = grid.visualRect(grid.itemModel()->index(0));
    // The cell is 14 pixels taller than the card drawn in it.
    QCOMPARE(card.height(), ScreenshotItemDelegate::cardHeight() + 14);
    // The cards share the row's width: less than one more card's room is left at its end.
    int inFirstRow = 0;
    // Counts the columns as the cells that share the first one's top edge. The bound of 6 keeps
    // the index inside the six records.
    while (inFirstRow < 6 && grid.visualRect(grid.itemModel()->index(inFirstRow)).top() == card.top())
        ++inFirstRow;
    // Guards the next check, which a single column as wide as the view would also pass.
    QVERIFY(inFirstRow > 1);
    // For instance, four cells of 200 in a width of 900 leave 100, which is less than 200 and
    // passes. Three cells would leave 300, room for a fourth, and fail.
    QVERIFY2(grid.viewport()->width() - inFirstRow * card.width() < card.width(), "a column is left empty");

    fixture.settings->setFileLayout(FileLayout::list);
    QCOMPARE(grid.viewMode(), QListView::ListMode);
    const QRect row = grid.visualRect(grid.itemModel()->index(0));
    const QRect next = grid.visualRect(grid.itemModel()->index(1));
    QCOMPARE(row.height(), ScreenshotItemDelegate::rowHeight);
    // bottom() is the last pixel inside the first row, so the next row has to start below it with
    // no overlap.
    QVERIFY(next.top() > row.bottom());
}

void tst_InboxView::thumbnailsNewestFirstOnceEachAndOnlyInView()
{
    HeldLoader held;
    ThumbnailRequests requests(700, held.loader());
    QSignalSpy arrived(&requests, &ThumbnailRequests::arrived);
    constexpr int atOnce = ThumbnailRequests::loadsAtOnce;
    // One more screenful than the loads at once, the first file asked twice.
    QStringList expected;
    // Asks for twice as many files as may load together. If four were allowed, files 0 to 3 would
    // reach the loader and 4 to 7 would wait.
    for (int number = 0; number < 2 * atOnce; ++number) {
        QVERIFY(!requests.thumbnail(file(number)).image);
        if (number < atOnce)
            expected << file(number);
    }
    // Asking again for a file already loading starts no second load, which the unchanged list of
    // asked files shows.
    QVERIFY(!requests.thumbnail(file(0)).image);
    QCOMPARE(held.asked, expected);
    QCOMPARE(requests.waitingCount(), atOnce);

    // Scrolled on: two of the first screenful stay and the last file comes
    // into view. The loads given up make room for it at once.
    requests.keepOnly({file(0), file(1), file(2 * atOnce - 1)});
    QCOMPARE(requests.waitingCount(), 0);
    QCOMPARE(held.asked.last(), file(2 * atOnce - 1));
    QCOMPARE(requests.runningCount(), 3);
    held.answer(file(0), QImage(4, 4, QImage::Format_RGB32));
    QTRY_COMPARE(arrived.count(), 1);
    QVERIFY(requests.thumbnail(file(0)).image);
    QCOMPARE(held.asked.count(file(0)), 1); // kept, not asked again

    // No image for a file still wanted is a failure. It is announced like an image and remembered,
    // so the file is not read again at every request.
    held.answer(file(1), std::nullopt);
    QTRY_COMPARE(arrived.count(), 2);
    QVERIFY(requests.thumbnail(file(1)).failed);
    QCOMPARE(held.asked.count(file(1)), 1);
    held.answer(file(2 * atOnce - 1), std::nullopt);
    QTRY_COMPARE(arrived.count(), 3);
    // The loads given up are still suspended on their promises. Answering them lets each coroutine
    // end before the test does.
    for (int number = 2; number < atOnce; ++number)
        held.answer(file(number), std::nullopt);
}

void tst_InboxView::thumbnailsInViewAreAskedForOnceTheGridShows()
{
    // Not only at the first paint: at launch they are read while the window
    // is still being built and mapped.
    InboxFixture fixture;
    fixture.open(LibraryWindowFixture::captures(40)); // shown, not painted yet
    ScreenshotGrid &grid = fixture.grid();
    int inView = 0;
    // Adds 1 for each cell that overlaps the viewport, even one that is partly cut off at the
    // edge.
    for (int row = 0; row < grid.itemModel()->rowCount(); ++row)
        inView += grid.visualRect(grid.itemModel()->index(row)).intersects(grid.viewport()->rect());
    // With no card in view, or all 40, the sum below could not show that only the visible cards
    // are asked for.
    QVERIFY(inView > 0 && inView < 40);
    // Asked for, each once; a small one may already be back.
    const ThumbnailRequests &requests = grid.thumbnails();
    // Each request is either running, waiting or answered, so the three counts together give the
    // number of files asked for, however fast the loads are.
    QCOMPARE(requests.runningCount() + requests.waitingCount() + requests.answeredCount(), inView);
}

void tst_InboxView::thumbnailLoadsScrolledAwayAreGivenUp_data()
{
    // Giving up is only a request to the loader. The two rows cover a loader that heeds it and
    // returns nothing, and one that had already read the image.
    QTest::addColumn<bool>("readBeforeGivingUp");
    QTest::newRow("skipped by the loader") << false;
    QTest::newRow("read before it was given up") << true;
}

void tst_InboxView::thumbnailLoadsScrolledAwayAreGivenUp()
{
    QFETCH(bool, readBeforeGivingUp);
    HeldLoader held;
    ThumbnailRequests requests(700, held.loader());
    QSignalSpy arrived(&requests, &ThumbnailRequests::arrived);
    constexpr int atOnce = ThumbnailRequests::loadsAtOnce;
    // The bound is inclusive, so one file more than may load together is asked for, and that last
    // one has to wait.
    for (int number = 0; number <= atOnce; ++number)
        QVERIFY(!requests.thumbnail(file(number)).image);
    QCOMPARE(held.asked.size(), atOnce);

    // A jump to the last one: every load in flight is given up, and its
    // slot is free at once.
    requests.keepOnly({file(atOnce)});
    for (int number = 0; number < atOnce; ++number)
        QVERIFY(held.givenUp(file(number)));
    // The new load starts although none of the old ones has returned, so a slow file scrolled out
    // of view does not hold up the next.
    QCOMPARE(held.asked.last(), file(atOnce));
    QVERIFY(!held.givenUp(file(atOnce)));
    // Counts only the load still wanted. Those given up no longer take a slot, even though their
    // promises are open.
    QCOMPARE(requests.runningCount(), 1);

    // A given-up load that still brings an image gives it; one skipped is no failure.
    held.answer(file(0), readBeforeGivingUp ? std::optional(QImage(4, 4, QImage::Format_RGB32)) : std::nullopt);
    held.answer(file(atOnce), QImage(4, 4, QImage::Format_RGB32));
    // Waits for the last file, which arrives in both rows of data. File 0 was answered before it,
    // so its own arrival, or the lack of one, can be checked next.
    QTRY_VERIFY(arrived.contains(QVariantList{file(atOnce)}));
    QCOMPARE(arrived.contains(QVariantList{file(0)}), readBeforeGivingUp);
    const ThumbnailRequests::Answer back = requests.thumbnail(file(0)); // scrolled back
    QCOMPARE(bool(back.image), readBeforeGivingUp);
    QVERIFY(!back.failed);
    // An image that came in late is kept, so one load is enough. A skipped file is loaded again
    // when it is next asked for, which makes two.
    QCOMPARE(held.asked.count(file(0)), readBeforeGivingUp ? 1 : 2);
    // After a skip, file 0 was asked for again just above and has a new promise to answer, so the
    // loop starts at 0 instead of 1.
    for (int number = readBeforeGivingUp ? 1 : 0; number < atOnce; ++number)
        held.answer(file(number), std::nullopt);
    QTRY_COMPARE(requests.runningCount(), 0);
}

void tst_InboxView::onlyThumbnailsInViewStayOnceTheGridIsQuiet()
{
    VirtualClock clock;
    // Set before the fixture is built, so that the grid finds the virtual clock from the start.
    Clock::setShared(&clock);
    // A failed check returns from the test at once, so the shared clock is put back by a guard.
    // The fixture is declared after it and is therefore destroyed while the virtual clock is still
    // set.
    const auto restore = qScopeGuard([] { Clock::setShared(nullptr); });
    InboxFixture fixture;
    fixture.open(LibraryWindowFixture::captures(40));
    ScreenshotGrid &grid = fixture.grid();
    QVERIFY(QTest::qWaitForWindowExposed(fixture.view.get()));
    // Every card's thumbnail loaded, as after scrolling through them all.
    QStringList paths;
    for (int row = 0; row < grid.itemModel()->rowCount(); ++row)
        paths << grid.itemModel()->index(row).data(LibraryItemModel::OriginalPathRole).toString();
    const auto loaded = [&] {
        // Asking for a thumbnail also starts its load. all_of stops at the first one missing, so
        // each repeated try gets further down the list until all 40 are there.
        return std::all_of(paths.cbegin(), paths.cend(),
                           [&](const QString &path) { return bool(grid.thumbnails().thumbnail(path).image); });
    };
    QTRY_VERIFY(loaded());
    const QString first = paths.first();
    const QString last = paths.last();
    QVERIFY(grid.visualRect(grid.itemModel()->index(0)).intersects(grid.viewport()->rect()));
    // The last card has to be out of view, or keeping only what is in view could not drop it.
    QVERIFY(!grid.visualRect(grid.itemModel()->index(39)).intersects(grid.viewport()->rect()));

    // Painting keeps them all.
    for (int i = 0; i < 3; ++i) {
        grid.viewport()->repaint();
        // Each step stops one second short of the limit, and the three together go well past it.
        // The images stay only because every repaint starts the wait again.
        clock.advance(ScreenshotGrid::releaseWhenQuiet - std::chrono::seconds(1));
    }
    QVERIFY(loaded());
    // Quiet for long enough, the grid keeps only what is in view.
    clock.advance(ScreenshotGrid::releaseWhenQuiet);
    QVERIFY(grid.thumbnails().thumbnail(first).image);
    // This request also starts a new load, which the next line waits for.
    QVERIFY(!grid.thumbnails().thumbnail(last).image); // asked for again
    QTRY_VERIFY(grid.thumbnails().thumbnail(last).image);
}

void tst_InboxView::liftedCardsShadowFadesInsideItsCell()
{
    InboxFixture fixture;
    fixture.open(LibraryWindowFixture::captures(1));
    ScreenshotGrid &grid = fixture.grid();
    const QModelIndex index = grid.itemModel()->index(0);
    QStyleOptionViewItem option;
    // The cell is moved to the origin, so that its coordinates are those of the image it is
    // painted into.
    option.rect = QRect(QPoint(), grid.visualRect(index).size());
    // The mouse-over state makes the delegate draw the card lifted, with no real pointer needed.
    option.state = QStyle::State_Enabled | QStyle::State_MouseOver;
    option.widget = &grid;
    // The format has an alpha channel and the image starts out transparent, so any alpha above
    // zero was painted by the delegate.
    QImage cell(option.rect.size(), QImage::Format_ARGB32_Premultiplied);
    cell.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter painter(&cell);
        grid.itemDelegate()->paint(&painter, option, index);
    }
    // Cut off at the cell's edge, the shadow would end in a hard band: it fades out before.
    for (int x = 0; x < cell.width(); ++x) {
        // Checks the outermost line of pixels on all four sides, here top and bottom and in the
        // next loop left and right. A shadow reaching the edge would leave some alpha there.
        QCOMPARE(qAlpha(cell.pixel(x, 0)), 0);
        QCOMPARE(qAlpha(cell.pixel(x, cell.height() - 1)), 0);
    }
    for (int y = 0; y < cell.height(); ++y) {
        QCOMPARE(qAlpha(cell.pixel(0, y)), 0);
        QCOMPARE(qAlpha(cell.pixel(cell.width() - 1, y)), 0);
    }
    const QRect card = ScreenshotItemDelegate::cardFrame(option.rect);
    // Three pixels below the card there must be some shadow. Without this check, a delegate that
    // drew no shadow would pass as well.
    QVERIFY(qAlpha(cell.pixel(card.center().x(), card.bottom() + 3)) > 0); // the lift still shows
}

void tst_InboxView::keyboardFocusShowsOnItsCard()
{
    InboxFixture fixture;
    InboxView &view = fixture.open(LibraryWindowFixture::captures(2));
    ScreenshotGrid &grid = fixture.grid();
    view.activateWindow();
    // A widget has keyboard focus only while its window is active, so the focus changes below mean
    // nothing before this.
    QVERIFY(QTest::qWaitForWindowActive(&view));
    const QRect card = grid.visualRect(grid.itemModel()->index(0));
    const QImage before = grid.viewport()->grab(card).toImage();
    grid.setFocus(Qt::TabFocusReason);
    view.setAttribute(Qt::WA_KeyboardFocusChange); // as Tab marks the window
    // Nothing is selected yet, so the change in the picture comes from the focus alone.
    QCOMPARE(fixture.window.router().selectedRecordID(), std::nullopt);
    QVERIFY(grid.viewport()->grab(card).toImage() != before);
    // Selected too, it still shows the keyboard is there.
    QTest::keyClick(&grid, Qt::Key_Right);
    // With nothing selected, the first Right lands on row 0 and does not step past it.
    QCOMPARE(fixture.window.router().selectedRecordID(), grid.itemModel()->id(0));
    const QImage focusedAndSelected = grid.viewport()->grab(card).toImage();
    // Taking the focus away leaves the card selected, so a difference here is the mark of the
    // focus and not that of the selection.
    grid.clearFocus();
    QVERIFY(grid.viewport()->grab(card).toImage() != focusedAndSelected);
}

void tst_InboxView::activationRepaintsTheCardsOnlyWhenTheirColoursChange_data()
{
    // The first column sets up the palette and the second says whether a repaint is expected. They
    // agree in both rows: only colours that differ are worth painting again.
    QTest::addColumn<bool>("inactiveColoursDiffer");
    QTest::addColumn<bool>("repainted");
    QTest::newRow("alike") << false << false;
    QTest::newRow("inactive selection of its own") << true << true;
}

void tst_InboxView::activationRepaintsTheCardsOnlyWhenTheirColoursChange()
{
    // At launch the window is activated right after its first paint: a
    // repaint of every card then held the GUI thread as long as that paint.
    QFETCH(bool, inactiveColoursDiffer);
    QFETCH(bool, repainted);
    InboxFixture fixture;
    fixture.open(LibraryWindowFixture::captures(8));
    ScreenshotGrid &grid = fixture.grid();
    // The app's own palettes colour active and inactive windows alike.
    QPalette palette = grid.palette();
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
        const auto colorRole = QPalette::ColorRole(role);
        // Copies the active brush of every role to the inactive group, whatever palette the
        // platform started with.
        palette.setBrush(QPalette::Inactive, colorRole, palette.brush(QPalette::Active, colorRole));
    }
    // One role that differs is enough to make a repaint necessary.
    if (inactiveColoursDiffer)
        palette.setColor(QPalette::Inactive, QPalette::Highlight, Qt::gray);
    grid.setPalette(palette);
    QVERIFY(QTest::qWaitForWindowExposed(fixture.view.get()));
    PaintCount count(grid.viewport());
    // Thumbnails that arrive late repaint the viewport too. Waiting for quiet, then setting the
    // count to zero, leaves only paints caused by the events below.
    QVERIFY(count.settles());
    count.paints = 0;
    // Both events go straight to the viewport, so the test does not need the window system to
    // activate anything.
    for (const QEvent::Type type : {QEvent::WindowActivate, QEvent::WindowDeactivate}) {
        QEvent change(type);
        QCoreApplication::sendEvent(grid.viewport(), &change);
        // A widget's update() only schedules a paint, so the event loop has to run before the
        // count can be trusted.
        QCoreApplication::processEvents();
    }
    // Compares whether any paint came, not how many, since Qt may merge several updates into one.
    QCOMPARE(count.paints > 0, repainted);
}

void tst_InboxView::thePointerEnteringRepaintsOnlyTheCardUnderIt()
{
    InboxFixture fixture;
    fixture.open(LibraryWindowFixture::captures(8));
    ScreenshotGrid &grid = fixture.grid();
    QVERIFY(QTest::qWaitForWindowExposed(fixture.view.get()));
    PaintCount count(grid.viewport());
    // A thumbnail drawn during the hover would add other cards to the painted area, so the grid
    // has to be quiet first.
    QVERIFY(count.settles());
    const QRect card = grid.visualRect(grid.itemModel()->index(1, 0));
    const QPoint background(20, grid.viewport()->height() - 10);
    // Makes sure the point is on no card, or the last check would test the wrong thing.
    QVERIFY(!grid.indexAt(background).isValid());

    const auto hover = [&](QEvent::Type type, QPoint at) {
        // Clears the area before each event, so every check sees only what that event painted.
        count.painted = {};
        QHoverEvent event(type, at, grid.viewport()->mapToGlobal(at), QPoint(-1, -1));
        QCoreApplication::sendEvent(grid.viewport(), &event);
        QCoreApplication::processEvents();
    };
    hover(QEvent::HoverEnter, card.center());
    QVERIFY(!count.painted.isEmpty());
    // The box around everything painted has to fit in this one cell. A repaint of a neighbour, or
    // of the whole viewport, would reach outside it.
    QVERIFY(card.contains(count.painted.boundingRect()));
    hover(QEvent::HoverLeave, card.center());
    // Leaving has to repaint the same card, to take its highlight off. An unpainted area would
    // fail here too, because QRect::contains is false for a null rectangle.
    QVERIFY(card.contains(count.painted.boundingRect()));
    hover(QEvent::HoverEnter, background);
    // Entering over the background changes no card, so nothing at all may be painted.
    QVERIFY(count.painted.isEmpty());
}

GLIMPSEHOLD_TEST_MAIN(tst_InboxView)
#include "tst_inboxview.moc"
