/*
 * Checks the library window as a whole by changing state at one end and reading the result at the
 * other. A test builds its own fixture, then acts through the router, the stored settings, the
 * library model or the widgets themselves, and looks at what the window shows, what was stored or
 * what was called. Stored values, records and replaced panes are put in place before the fixture
 * opens the window, because the window takes them up while it is built. Results that come within
 * the call are compared at once; those that need the event loop, such as visibility, window state
 * or library work, are waited for with the QTRY macros.
 */
#include "LibraryWindowFixture.h"
#include "TestMain.h"

#include "library/ActivityRail.h"
#include "library/LibraryBody.h"
#include "library/FileViewSwitch.h"
#include "library/LibraryStatusBar.h"
#include "library/LibraryTopBar.h"
#include "library/RailButton.h"
#include "library/StatusItemButton.h"
#include "library/UndoChip.h"
#include "library/WindowDragArea.h"

#include "TestSupport.h"
#include "services/library/FinderSync.h"
#include "shared/FileDialogs.h"
#include "library/LibraryWindowController.h"

#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <limits>

using namespace glimpsehold;
using namespace glimpsehold::test;

namespace {

// Emits the application's signal by name, without changing what
// QGuiApplication::applicationState() returns, so a receiver learns the state only from the
// argument. The direct connection emits it before the call returns, and the same state can be sent
// twice in a row, which the activation tests need.
void emitApplicationState(Qt::ApplicationState state)
{
    // As the platform tells it; the window keeps its own idea of the last state.
    QVERIFY(QMetaObject::invokeMethod(qApp, "applicationStateChanged", Qt::DirectConnection,
                                      Q_ARG(Qt::ApplicationState, state)));
}

// Looks only at the menu's own actions and compares the whole text; what lies in a submenu is
// reached by asking the found action for its menu() and searching again. The first match wins, and
// null means there is none.
QAction *actionNamed(const QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// For tests that send keys: a shortcut with Qt's usual window context fires only in the active
// window, so being visible is not enough. Tests that only click or read widgets call show() alone,
// or do not show the window at all.
void showActive(QWidget &window)
{
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
}

} // namespace

// Qt Test runs the private slots in the order declared. init() and cleanup() go around each test,
// and around each row of the one with a table; the slot ending in _data fills that table and is no
// test itself.
class tst_LibraryWindow : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    // the stored settings
    void settingsAreWrittenOnlyWhenTheUserChangesThem();
    void storedWidthIsShownWithinBoundsAndKept_data();
    void storedWidthIsShownWithinBoundsAndKept();

    // the inspector
    void inspectorNeedsTheWishASelectionAndItsRecord();
    void toggleAndCtrlBFlipTheWishEvenWithoutSelection();
    void handleCollapsesTheInspectorAndKeepsTheWidth();

    // top bar and rail
    void readOnlyLibraryDisablesOnlyCaptureAndImport();
    void fileViewSwitchWritesTheLayout();
    void doubleClickOnTheEmptyBarMaximizesAndRestores();
    void railSwitchesSectionsAndShowsTheInboxCount();
    void railActionsNeedTheirCallbacks();

    // status bar
    void emptyLibraryShowsZeroCountsAndNothingElse();
    void chipsCountAndSwitchSections();
    void recognitionProgressComesAndGoes();
    void captureButtonOpensTheChooserOrBeeps();
    void themeMenuFollowsThemeAndAppearance();
    void missingChipLeadsToSaved();

    // undo
    void undoChipReportsTheLastRemovalAndUndoesIt();
    void ctrlZUndoesOnlyWhileTheChipShows();
    void failedUndoIsReported();

    // the window's own work
    void reconcilesOncePerActivationWhileShown();
    void anActivationBeforeTheFirstDrawingWaitsForIt();
    void aReconciliationMeanwhileStandsInForTheWaitingOne();
    void titleFollowsTheSection();

};

void tst_LibraryWindow::init()
{
    // Every alert is answered with 0 and every open panel returns no files, so a test does not
    // stop at a dialog waiting for a person.
    FileDialogs::runAlert = [](const AlertRequest &) { return 0; };
    FileDialogs::runOpenPanel = [](const OpenPanelRequest &) { return QStringList(); };
}

void tst_LibraryWindow::cleanup()
{
    // The two functions set in init() belong to the class FileDialogs, not to a fixture, so they
    // would outlast the test. Qt Test calls cleanup() after a failed check too.
    FileDialogs::restore();
}

void tst_LibraryWindow::settingsAreWrittenOnlyWhenTheUserChangesThem()
{
    LibraryWindowFixture fixture;
    LibraryWindow &window = fixture.open(LibraryWindowFixture::captures(2));
    LibraryWindowSettings &settings = window.settings();
    // The store is still empty here, so visible, 300 and cards are the values used when a key is
    // absent.
    QVERIFY(settings.isInspectorVisible());
    QCOMPARE(settings.inspectorWidth(), 300.0);
    QCOMPARE(settings.fileLayout(), FileLayout::cards);
    fixture.router().setSelectedRecordID(LibraryFixture::uuid(1));
    fixture.router().setLibrarySection(LibrarySection::saved);
    // Opening the window, selecting a record and switching the section must leave the store empty:
    // a default written here could no longer be told from the user's own choice.
    QVERIFY(fixture.standardDefaults->values.isEmpty());

    settings.setInspectorWidth(360);
    settings.setInspectorVisible(false);
    // The whole map is compared, so a further key written along with these two would fail the test
    // as well.
    QCOMPARE(fixture.standardDefaults->values,
             (QVariantMap{{u"libraryInspectorWidth"_qs, 360.0}, {u"libraryInspectorVisible"_qs, false}}));
    // A window built again over the same store has to start with 360 and hidden, not with the
    // defaults of 300 and visible.
    LibraryWindow &reopened = fixture.build();
    QCOMPARE(reopened.settings().inspectorWidth(), 360.0);
    QVERIFY(!reopened.settings().isInspectorVisible());
}

void tst_LibraryWindow::storedWidthIsShownWithinBoundsAndKept_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("shown");
    // The rows show the range: 100 is raised to 240, 1000 is lowered to 480, and 420 lies between
    // them and is taken as it is, although it is stored as an integer and not as a double.
    QTest::newRow("100") << QVariant(100.0) << 240;
    QTest::newRow("1000") << QVariant(1000.0) << 480;
    QTest::newRow("whole number") << QVariant(qint64(420)) << 420;
    // Every comparison with NaN is false, so keeping a width within bounds by comparing does not
    // catch it. It has to be recognised by itself and, like text that is no number, gives the
    // default of 300.
    QTest::newRow("NaN") << QVariant(std::numeric_limits<double>::quiet_NaN()) << 300;
    QTest::newRow("text") << QVariant(u"wide"_qs) << 300;
}

void tst_LibraryWindow::storedWidthIsShownWithinBoundsAndKept()
{
    QFETCH(QVariant, stored);
    QFETCH(int, shown);
    LibraryWindowFixture fixture;
    // Written straight into the store and before open(), so that the value meets the window the
    // way an old or damaged setting would, without passing through setInspectorWidth().
    fixture.standardDefaults->values.insert(u"libraryInspectorWidth"_qs, stored);
    LibraryWindow &window = fixture.open(LibraryWindowFixture::captures(1));
    window.show();
    fixture.router().setSelectedRecordID(LibraryFixture::uuid(1));
    QVERIFY(window.isInspectorShown());
    QTRY_VERIFY(window.inspectorView()->isVisible());
    // The width is read only after the inspector has become visible, when the layout has placed
    // it. The stored value is then compared as text, because NaN is not equal to itself and its
    // row could not pass a comparison of numbers.
    QCOMPARE(window.inspectorView()->width(), shown);
    // showing it corrects nothing
    QCOMPARE(fixture.standardDefaults->values.value(u"libraryInspectorWidth"_qs).toString(), stored.toString());
}

// Takes away the selection, the record and the wish in turn. The window is not shown here:
// isInspectorShown() tells what the window has decided, and that must be right as soon as the
// change is made, before the event loop turns.
void tst_LibraryWindow::inspectorNeedsTheWishASelectionAndItsRecord()
{
    LibraryWindowFixture fixture;
    LibraryWindow &window = fixture.open(LibraryWindowFixture::captures(2));
    AppRouter &router = fixture.router();
    QCOMPARE(fixture.inspectorsMade, 1); // made once, whatever comes and goes
    QVERIFY(!window.isInspectorShown()); // wanted, but nothing selected

    router.setSelectedRecordID(LibraryFixture::uuid(1));
    QVERIFY(window.isInspectorShown());
    router.setSelectedRecordID(QUuid::createUuid()); // no such record
    QVERIFY(!window.isInspectorShown());

    window.settings().setInspectorVisible(false);
    router.setSelectedRecordID(LibraryFixture::uuid(2));
    QVERIFY(!window.isInspectorShown());
    window.settings().setInspectorVisible(true);
    QVERIFY(window.isInspectorShown());

    // The record goes: the inspector goes too, though the selection is still set.
    (void)test::run(fixture.library().moveToTrash({LibraryFixture::uuid(2)}, LibraryModel::RemovalReason::user));
    QCOMPARE(router.selectedRecordID(), LibraryFixture::uuid(2));
    QVERIFY(!window.isInspectorShown());
    QCOMPARE(fixture.inspectorsMade, 1);
}

void tst_LibraryWindow::toggleAndCtrlBFlipTheWishEvenWithoutSelection()
{
    LibraryWindowFixture fixture;
    LibraryWindow &window = fixture.open();
    ShellIconButton *toggle = window.topBar()->inspectorToggle();
    QCOMPARE(toggle->accessibleName(), u"Toggle Inspector"_qs);
    QCOMPARE(toggle->toolTip(), u"Turn Off Inspector (Ctrl+B)"_qs);
    // Nothing is selected, so no inspector is on screen, and still the toggle has the symbol for
    // on: symbol and tooltip follow the wish, not what can be seen.
    QCOMPARE(toggle->symbol(), u"sidebar.right"_qs);

    showActive(window);
    QTest::keyClick(&window, Qt::Key_B, Qt::ControlModifier);
    QVERIFY(!window.settings().isInspectorVisible());
    QCOMPARE(toggle->symbol(), u"sidebar.squares.right"_qs);
    QCOMPARE(toggle->toolTip(), u"Show Inspector When Selecting (Ctrl+B)"_qs);
    QCOMPARE(fixture.standardDefaults->values.value(u"libraryInspectorVisible"_qs), QVariant(false));

    // The button changes the same setting as the key: Ctrl+B has made it false, so one click has
    // to bring it back to true.
    toggle->click();
    QVERIFY(window.settings().isInspectorVisible());
    QCOMPARE(toggle->symbol(), u"sidebar.right"_qs);
}

void tst_LibraryWindow::handleCollapsesTheInspectorAndKeepsTheWidth()
{
    LibraryWindowFixture fixture;
    std::function<void()> collapse;
    QPointer<QWidget> handle;
    fixture.adjustPanes = [&](LibraryPanes &panes) {
        // Replaces the resize handle by a plain widget and keeps the callback the window passes
        // in, so the test can collapse the inspector without dragging anything.
        panes.makeResizeHandle = [&](LibraryWindowSettings &, std::function<void()> onCollapse) {
            collapse = std::move(onCollapse);
            handle = new QWidget;
            return handle.data();
        };
    };
    LibraryWindow &window = fixture.open(LibraryWindowFixture::captures(1));
    window.show();
    window.settings().setInspectorWidth(350);
    fixture.router().setSelectedRecordID(LibraryFixture::uuid(1));
    QVERIFY(window.isInspectorShown());
    QTRY_VERIFY(handle->isVisible());
    // The factory returned the widget without a parent; the window must have put it into its body
    // beside the inspector.
    QCOMPARE(handle->parentWidget(), window.body());
    QCOMPARE(window.inspectorView()->width(), 350);

    // Collapsing only switches off the wish. The width stays 350 instead of shrinking to nothing,
    // so that the inspector can come back as wide as it was.
    collapse();
    QVERIFY(!window.settings().isInspectorVisible());
    QVERIFY(!window.isInspectorShown());
    QCOMPARE(window.settings().inspectorWidth(), 350.0);
    QTRY_VERIFY(!handle->isVisible());
}

void tst_LibraryWindow::readOnlyLibraryDisablesOnlyCaptureAndImport()
{
    LibraryWindowFixture fixture;
    // The document has to be in its place before openExisting(), which loads what is there. The
    // library then comes up read-only, as the check below makes sure before any button is looked
    // at.
    QVERIFY(LibraryFixture::writeFile(fixture.files.library.documentPath(),
                                      readFile(QStringLiteral(GLIMPSEHOLD_TEST_DATA) +
                                               u"/library-documents/newer-version4.json"_qs)));
    LibraryWindow &window = fixture.openExisting();
    QVERIFY(fixture.library().isReadOnly());
    LibraryTopBar *bar = window.topBar();
    QVERIFY(!bar->captureButton()->isEnabled());
    QVERIFY(!bar->importButton()->isEnabled());
    QVERIFY(bar->inspectorToggle()->isEnabled());
    QVERIFY(bar->fileViewSwitch()->isEnabled());
    // Layout and inspector are settings of the window and not part of the library document, so
    // they can still be changed when the library cannot.
    bar->fileViewSwitch()->segment(FileLayout::list)->click();
    QCOMPARE(window.settings().fileLayout(), FileLayout::list);
    bar->inspectorToggle()->click();
    QVERIFY(!window.settings().isInspectorVisible());

    // The counterpart: with an ordinary library both buttons are enabled, so the checks above
    // cannot pass merely because the buttons are disabled in every window.
    LibraryWindowFixture writable;
    LibraryTopBar *open = writable.open().topBar();
    QVERIFY(open->captureButton()->isEnabled());
    QVERIFY(open->importButton()->isEnabled());
}

void tst_LibraryWindow::fileViewSwitchWritesTheLayout()
{
    LibraryWindowFixture fixture;
    fixture.standardDefaults->values.insert(u"libraryFileLayout"_qs, u"grid"_qs);
    QList<FileLayout> madeWith;
    fixture.adjustPanes = [&](LibraryPanes &panes) {
        // Notes which layout the settings hold at the moment a section is made; the section itself
        // is an empty widget, as its content does not matter here.
        panes.makeSection = [&](LibrarySection, LibraryWindowSettings &settings) {
            madeWith << settings.fileLayout();
            return new QWidget;
        };
    };
    LibraryWindow &window = fixture.open();
    FileViewSwitch *fileView = window.topBar()->fileViewSwitch();
    QCOMPARE(madeWith, QList{FileLayout::cards}); // unknown text shows cards
    QCOMPARE(fileView->chosen(), FileLayout::cards);
    QVERIFY(fileView->segment(FileLayout::cards)->isChecked());
    QCOMPARE(fileView->segment(FileLayout::list)->toolTip(), u"File list"_qs);

    // Counts the signal and not only the value: a click on the segment already chosen leaves the
    // value as it is, and must not announce a change either.
    QSignalSpy changes(&window.settings(), &LibraryWindowSettings::fileLayoutChanged);
    fileView->segment(FileLayout::list)->click();
    QCOMPARE(changes.count(), 1);
    QCOMPARE(fixture.standardDefaults->values.value(u"libraryFileLayout"_qs), QVariant(u"list"_qs));
    fileView->segment(FileLayout::list)->click(); // already chosen
    QCOMPARE(changes.count(), 1);

    // Switching the section makes a new pane, and it has to be made with the list layout chosen
    // meanwhile. The window built again below gets the same choice from the store.
    fixture.router().setLibrarySection(LibrarySection::saved);
    QCOMPARE(madeWith.last(), FileLayout::list);
    QVERIFY(fixture.build().topBar()->fileViewSwitch()->segment(FileLayout::list)->isChecked());
}

void tst_LibraryWindow::doubleClickOnTheEmptyBarMaximizesAndRestores()
{
    LibraryWindowFixture fixture;
    LibraryWindow &window = fixture.open();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    LibraryTopBar *bar = window.topBar();
    // The point is only expected to be free of controls, so childAt() confirms that the drag area
    // lies there. The same question at the toggle shows that the drag area does not cover the
    // buttons.
    const QPoint empty(bar->width() / 3, bar->height() / 2);
    QCOMPARE(bar->childAt(empty), bar->dragArea());
    const QPoint onToggle = bar->inspectorToggle()->geometry().center();
    QCOMPARE(bar->childAt(onToggle), bar->inspectorToggle());

    QTest::mouseDClick(bar->dragArea(), Qt::LeftButton, {}, empty);
    // The window system carries out the change of state in its own time, so it is waited for. The
    // second double click may come only after the first has taken effect, or it would not restore.
    QTRY_VERIFY(window.isMaximized());
    QTest::mouseDClick(bar->dragArea(), Qt::LeftButton, {}, empty);
    QTRY_VERIFY(!window.isMaximized());
}

void tst_LibraryWindow::railSwitchesSectionsAndShowsTheInboxCount()
{
    LibraryWindowFixture fixture;
    LibraryWindow &window = fixture.open(LibraryWindowFixture::captures(3) +
                                         QList{fixture.files.savedRecord(9, u"Kept"_qs)});
    RailButton *inbox = window.rail()->sectionButton(LibrarySection::inbox);
    RailButton *saved = window.rail()->sectionButton(LibrarySection::saved);
    QCOMPARE(inbox->accessibleName(), u"Inbox"_qs);
    QCOMPARE(saved->toolTip(), u"Saved"_qs);
    // Three captures and one saved record are in the library, so a badge of 4 would mean that the
    // saved one was counted.
    QCOMPARE(inbox->badge(), u"3"_qs);
    QCOMPARE(saved->badge(), std::nullopt); // never, whatever is saved
    QVERIFY(inbox->isChecked() && !saved->isChecked());
    QCOMPARE(inbox->symbol(), u"tray.fill"_qs);
    QCOMPARE(saved->symbol(), u"folder"_qs);

    QWidget *inboxView = window.sectionView();
    // A checkable button usually changes its state on a click; this one must stay checked, and the
    // section view must be the same object, not one made anew.
    inbox->click(); // the shown section: nothing changes
    QCOMPARE(window.sectionView(), inboxView);
    QVERIFY(inbox->isChecked());

    saved->click();
    QCOMPARE(fixture.router().librarySection(), LibrarySection::saved);
    QVERIFY(saved->isChecked() && !inbox->isChecked());
    QCOMPARE(saved->symbol(), u"folder.fill"_qs);
    QCOMPARE(window.sectionView()->accessibleName(), u"Saved"_qs);

    // the count follows the library
    (void)test::run(fixture.library().moveToTrash({LibraryFixture::uuid(1), LibraryFixture::uuid(2)},
                                  LibraryModel::RemovalReason::user));
    QCOMPARE(inbox->badge(), u"1"_qs);
    (void)test::run(fixture.library().moveToTrash({LibraryFixture::uuid(3)}, LibraryModel::RemovalReason::user));
    // At zero the badge is absent rather than "0".
    QCOMPARE(inbox->badge(), std::nullopt);

    // a long count widens the capsule beyond its 15-pixel minimum
    inbox->setBadge(u"1"_qs);
    QCOMPARE(inbox->badgeFrame().size(), QSizeF(15, 15));
    QCOMPARE(inbox->badgeFrame().right(), RailButton::frame.width() - 3.0);
    inbox->setBadge(u"1234"_qs);
    QVERIFY(inbox->badgeFrame().width() > 15);

    // However many digits, the badge leaves most of the Inbox symbol in sight:
    // no more of it covered than by two digits.
    const QRectF symbol(QPointF(10, 10), QSizeF(20, 20)); // centred in the button
    // Sets the badge and returns the area it shares with the symbol: an overlap of 8 by 5 pixels
    // gives 40. Without any overlap the intersection is empty and the area is 0. The badge stays
    // set afterwards.
    const auto covered = [&](const QString &count) {
        inbox->setBadge(count);
        const QRectF over = inbox->badgeFrame() & symbol;
        return over.width() * over.height();
    };
    const qreal twoDigits = covered(u"88"_qs);
    for (const QString &count : {u"888"_qs, u"6667"_qs, u"88888"_qs}) {
        // This call must come first in the loop, because covered() sets the count whose frame the
        // next two lines measure: they make sure that a wide badge is not cut off at the right or
        // the top.
        QVERIFY2(covered(count) <= twoDigits, qPrintable(count));
        QVERIFY(inbox->badgeFrame().right() <= RailButton::frame.width());
        QVERIFY(inbox->badgeFrame().top() >= 0);
    }
}

void tst_LibraryWindow::railActionsNeedTheirCallbacks()
{
    LibraryWindowFixture fixture;
    LibraryWindow &window = fixture.open();
    ShellIconButton *goToFolder = window.rail()->goToFolderButton();
    QCOMPARE(goToFolder->toolTip(), u"Go to Folder (Ctrl+K)"_qs);
    QVERIFY(!goToFolder->isCheckable());
    goToFolder->click(); // nothing installed yet: nothing happens
    int toggles = 0;
    // The button only sends a request through the router, so it can be clicked before anyone
    // listens. The two clicks after this connection count, the one before it does not.
    QObject::connect(&fixture.router(), &AppRouter::folderFinderToggleRequested, &fixture.router(), [&] { ++toggles; });
    goToFolder->click();
    goToFolder->click();
    QCOMPARE(toggles, 2);

    // Settings opens once a Settings window exists.
    QVERIFY(!window.rail()->settingsButton()->isEnabled());
    int settingsOpened = 0;
    QObject::connect(&fixture.router(), &AppRouter::settingsRequested, &fixture.router(), [&] { ++settingsOpened; });
    // The rail is built again after the connection is made, and its button is enabled because
    // somebody now listens for settingsRequested.
    ShellIconButton *settings = fixture.build().rail()->settingsButton();
    QCOMPARE(settings->accessibleName(), u"Settings"_qs);
    QVERIFY(settings->isEnabled());
    settings->click();
    QCOMPARE(settingsOpened, 1);
}

void tst_LibraryWindow::emptyLibraryShowsZeroCountsAndNothingElse()
{
    LibraryWindowFixture fixture;
    LibraryWindow &window = fixture.open();
    // Needed for the checks below: in a window that is not shown isVisible() is false for every
    // child, so the hidden parts would seem right whatever their state.
    window.show();
    LibraryStatusBar *bar = window.statusBar();
    QCOMPARE(bar->inboxChip()->accessibleName(), u"0 to name"_qs);
    QCOMPARE(bar->savedChip()->accessibleName(), u"0 saved"_qs);
    QCOMPARE(bar->inboxChip()->count(), 0);
    QVERIFY(!bar->recognitionProgress()->isVisible());
    QVERIFY(!bar->undoChip()->isVisible());
    QVERIFY(!bar->missingChip()->isVisible());
    QVERIFY(bar->captureButton()->isVisible());
    QVERIFY(bar->themeButton()->isVisible());
    // The chip says "0 to name" while the badge on the rail is left out: the same count, shown
    // differently at zero.
    QCOMPARE(window.rail()->sectionButton(LibrarySection::inbox)->badge(), std::nullopt);
}

void tst_LibraryWindow::chipsCountAndSwitchSections()
{
    LibraryWindowFixture fixture;
    LibraryWindow &window = fixture.open(LibraryWindowFixture::captures(3) +
                                         QList{fixture.files.savedRecord(8, u"One"_qs),
                                               fixture.files.savedRecord(9, u"Two"_qs)});
    StatusChip *inbox = window.statusBar()->inboxChip();
    StatusChip *saved = window.statusBar()->savedChip();
    QCOMPARE(inbox->accessibleName(), u"3 to name"_qs);
    QCOMPARE(saved->accessibleName(), u"2 saved"_qs);
    QCOMPARE(inbox->count(), 3); // the saved records are not counted
    QCOMPARE(saved->count(), 2);
    QCOMPARE(inbox->toolTip(), u"Show Inbox"_qs);
    QCOMPARE(saved->accessibleDescription(), u"Show Saved"_qs);
    QVERIFY(inbox->isChecked() && !saved->isChecked());

    inbox->click(); // shown already: it does not toggle
    QCOMPARE(fixture.router().librarySection(), LibrarySection::inbox);
    QVERIFY(inbox->isChecked());
    saved->click();
    QCOMPARE(fixture.router().librarySection(), LibrarySection::saved);
    QVERIFY(saved->isChecked() && !inbox->isChecked());

    (void)test::run(fixture.library().moveToTrash({LibraryFixture::uuid(8)}, LibraryModel::RemovalReason::user));
    QCOMPARE(saved->accessibleName(), u"1 saved"_qs);
}

void tst_LibraryWindow::recognitionProgressComesAndGoes()
{
    LibraryWindowFixture fixture;
    LibraryWindow &window = fixture.open(LibraryWindowFixture::captures(3));
    window.show();
    QWidget *progress = window.statusBar()->recognitionProgress();
    QVERIFY(!progress->isVisible());
    fixture.context.textRecognition->enqueue(
        {LibraryFixture::uuid(1), LibraryFixture::uuid(2), LibraryFixture::uuid(3)});
    // Looked at before the event loop turns again, while all three records still wait to be read.
    QVERIFY(progress->isVisible());
    QCOMPARE(window.statusBar()->recognitionText(), u"Reading text · 3"_qs);
    QTRY_VERIFY(!progress->isVisible()); // the last one read
}

void tst_LibraryWindow::captureButtonOpensTheChooserOrBeeps()
{
    LibraryWindowFixture fixture;
    LibraryWindow &window = fixture.open();
    StatusItemButton *capture = window.statusBar()->captureButton();
    QCOMPARE(capture->text(), u"Capture Ctrl+Alt+Super+S"_qs);
    QCOMPARE(capture->toolTip(), u"Open the capture chooser"_qs);
    capture->click();
    QCOMPARE(fixture.log.calls, QStringList{u"chooser Ctrl+Alt+Super+S"_qs});

    // The shortcut goes to two places, the button's text and the chooser it opens. Switched off,
    // it must vanish from the first and arrive as "none" at the second.
    fixture.context.shortcuts->setEnabled(false); // switched off: no hint
    QCOMPARE(capture->text(), u"Capture"_qs);
    capture->click();
    QCOMPARE(fixture.log.calls.last(), u"chooser none"_qs);

    // While a capture is running a click only beeps. The log keeps the two entries from the clicks
    // above, so no third chooser was asked for.
    fixture.capture->capturing = true;
    capture->click();
    QCOMPARE(fixture.beeps, 1);
    QCOMPARE(fixture.log.calls.size(), 2);
}

void tst_LibraryWindow::themeMenuFollowsThemeAndAppearance()
{
    LibraryWindowFixture fixture;
    LibraryWindow &window = fixture.open();
    AppearanceController &appearance = *fixture.context.appearance;
    StatusItemButton *button = window.statusBar()->themeButton();
    QMenu *menu = window.statusBar()->themeMenu();
    QCOMPARE(button->text(), u"System"_qs);
    QCOMPARE(button->accessibleName(), u"Color theme: Native"_qs);
    QCOMPARE(button->toolTip(), u"Choose a color theme"_qs);

    appearance.setPreference(AppearancePreference::dark);
    QCOMPARE(button->text(), u"Dark"_qs);
    // Sent by hand so that the menu brings itself up to date as it does when opened, without a
    // popup on the screen.
    emit menu->aboutToShow();
    QMenu *themes = actionNamed(menu, u"Color theme"_qs)->menu();
    QMenu *looks = actionNamed(menu, u"Native appearance"_qs)->menu();
    QCOMPARE(themes->actions().size(), 12);
    QVERIFY(actionNamed(themes, u"Native"_qs)->isChecked());
    QVERIFY(looks->isEnabled());
    QVERIFY(actionNamed(looks, u"Dark"_qs)->isChecked());

    actionNamed(themes, u"Paper"_qs)->trigger();
    QCOMPARE(appearance.theme(), AppTheme::paper);
    // With the native theme the button names the appearance, System or Dark; with any other theme
    // chosen it would be misleading, so here it names the theme, Paper.
    QCOMPARE(button->text(), u"Paper"_qs);
    QCOMPARE(button->accessibleName(), u"Color theme: Paper"_qs);
    emit menu->aboutToShow();
    // Asked for again after aboutToShow, so the test does not depend on whether the menu keeps its
    // submenus or makes new ones.
    looks = actionNamed(menu, u"Native appearance"_qs)->menu();
    QVERIFY(!looks->isEnabled());
    QVERIFY(actionNamed(looks, u"Dark"_qs)->isChecked()); // kept for later
    appearance.setTheme(AppTheme::native);
}

void tst_LibraryWindow::missingChipLeadsToSaved()
{
    LibraryWindowFixture fixture;
    fixture.files.library.defaults->set(u"syncDeletionsWithFinder"_qs, false);
    const ScreenshotRecord gone = fixture.files.savedRecord(9, u"Gone"_qs, {}, false);
    // remove() returns false when there is no file, so this also makes sure that the saved record
    // had one to lose.
    QVERIFY(QFile::remove(gone.exportInfo->filePath));
    LibraryWindow &window = fixture.open(LibraryWindowFixture::captures(1) + QList{gone});
    window.show();
    StatusItemButton *missing = window.statusBar()->missingChip();
    QTRY_VERIFY(missing->isVisible());
    QCOMPARE(missing->text(), u"1 missing"_qs);
    QCOMPARE(missing->toolTip(), u"Some saved files were deleted or moved. Click to resolve."_qs);
    missing->click();
    QCOMPARE(fixture.router().librarySection(), LibrarySection::saved);
}

void tst_LibraryWindow::undoChipReportsTheLastRemovalAndUndoesIt()
{
    LibraryWindowFixture fixture;
    LibraryWindow &window = fixture.open(LibraryWindowFixture::captures(3));
    window.show();
    UndoChip *chip = window.statusBar()->undoChip();
    LibraryModel &library = fixture.library();

    (void)test::run(library.moveToTrash({LibraryFixture::uuid(1)}, LibraryModel::RemovalReason::user));
    QVERIFY(chip->isVisible());
    QCOMPARE(chip->message(), u"Removed 1 screenshot"_qs);
    QCOMPARE(chip->symbol(), u"trash"_qs);
    QCOMPARE(chip->toolTip(), u"Moved to the Trash"_qs);

    // A second removal while the chip shows joins the first; Undo brings back both.
    (void)test::run(library.moveToTrash({LibraryFixture::uuid(2), LibraryFixture::uuid(3)}, LibraryModel::RemovalReason::user));
    // One removed before and two now make three; a chip that told only of the last call would say
    // 2.
    QCOMPARE(chip->message(), u"Removed 3 screenshots"_qs);
    QCOMPARE(chip->undoButton()->text(), u"Undo"_qs);
    chip->undoButton()->click();
    QTRY_COMPARE(library.records().size(), 3);
    QVERIFY(!chip->isVisible());
}

void tst_LibraryWindow::ctrlZUndoesOnlyWhileTheChipShows()
{
    LibraryWindowFixture fixture;
    LibraryWindow &window = fixture.open(LibraryWindowFixture::captures(2));
    showActive(window);
    LibraryModel &library = fixture.library();
    (void)test::run(library.moveToTrash({LibraryFixture::uuid(1)}, LibraryModel::RemovalReason::user));
    QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier);
    QTRY_COMPARE(library.records().size(), 2);

    (void)test::run(library.moveToTrash({LibraryFixture::uuid(2)}, LibraryModel::RemovalReason::user));
    QVERIFY(window.statusBar()->undoChip()->isVisible());
    // The fixture's clock is moved, so nobody waits. It advances by exactly undoWindow, which
    // settles the boundary: at that moment the chip is already gone.
    fixture.files.library.clock.advance(LibraryModel::undoWindow);
    QVERIFY(!window.statusBar()->undoChip()->isVisible());
    QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier);
    // Gives an undo that was wrongly queued the chance to run; without it the count of 1 could be
    // read too early and prove nothing.
    QCoreApplication::processEvents();
    QCOMPARE(library.records().size(), 1);
}

void tst_LibraryWindow::failedUndoIsReported()
{
    LibraryWindowFixture fixture;
    LibraryWindow &window = fixture.open(LibraryWindowFixture::captures(2));
    window.show();
    LibraryModel &library = fixture.library();
    (void)test::run(library.moveToTrash({LibraryFixture::uuid(1)}, LibraryModel::RemovalReason::user));
    // Blocked only after the removal has been saved, so that it is the undo that fails to write.
    fixture.files.library.blockDocument();
    window.statusBar()->undoChip()->undoButton()->click();
    // The app's alert shows what the library holds.
    QTRY_VERIFY(library.presentedError());
    QCOMPARE(library.presentedError()->title, u"Couldn’t Undo"_qs);
    QVERIFY2(library.presentedError()->message.startsWith(u"The library could not be saved."_qs),
             qPrintable(library.presentedError()->message));
    // Nothing was brought back: the removal stays, to be undone again.
    QVERIFY(window.statusBar()->undoChip()->isVisible());
    fixture.files.library.unblockDocument();
    // The failed attempt has not used up the undo: once the document can be written again, the
    // same button brings the record back, and there are two.
    window.statusBar()->undoChip()->undoButton()->click();
    QTRY_COMPARE(library.records().size(), 2);
}

void tst_LibraryWindow::reconcilesOncePerActivationWhileShown()
{
    LibraryWindowFixture fixture;
    const ScreenshotRecord first = fixture.files.savedRecord(8, u"First"_qs);
    const ScreenshotRecord second = fixture.files.savedRecord(9, u"Second"_qs);
    LibraryWindow &window = fixture.open({first, second});
    LibraryModel &library = fixture.library();
    window.show();
    // The window has to see the application inactive first, or the active state that follows would
    // be no change.
    emitApplicationState(Qt::ApplicationInactive);

    QVERIFY(QFile::remove(first.exportInfo->filePath));
    emitApplicationState(Qt::ApplicationActive);
    // A reconciliation looks at the files: gone without a trace, the file is missing.
    QTRY_VERIFY(library.missingExports().contains(first.id));

    QVERIFY(QFile::remove(second.exportInfo->filePath));
    emitApplicationState(Qt::ApplicationActive); // no new activation
    QVERIFY(!library.missingExports().contains(second.id));
    window.hide();
    emitApplicationState(Qt::ApplicationInactive);
    emitApplicationState(Qt::ApplicationActive); // the window is closed
    QVERIFY(!library.missingExports().contains(second.id));
    // Only now does a new activation meet a shown window. That the second file is found missing at
    // last shows that it could have been found before, had a look taken place.
    window.show();
    emitApplicationState(Qt::ApplicationInactive);
    emitApplicationState(Qt::ApplicationActive);
    QTRY_VERIFY(library.missingExports().contains(second.id));
}

void tst_LibraryWindow::anActivationBeforeTheFirstDrawingWaitsForIt()
{
    LibraryWindowFixture fixture;
    const ScreenshotRecord saved = fixture.files.savedRecord(8, u"First"_qs);
    LibraryWindow &window = fixture.open({saved});
    LibraryModel &library = fixture.library();
    emitApplicationState(Qt::ApplicationInactive);
    QVERIFY(QFile::remove(saved.exportInfo->filePath));
    // show() only asks for the window; drawing needs the event loop, which does not turn until the
    // QTRY below. The activation therefore comes while the window is visible but not yet drawn.
    window.show();
    emitApplicationState(Qt::ApplicationActive); // as at launch: before the window is drawn
    QVERIFY(!library.missingExports().contains(saved.id)); // no file looked at yet
    QTRY_VERIFY(library.missingExports().contains(saved.id)); // once drawn, the files are looked at
}

void tst_LibraryWindow::aReconciliationMeanwhileStandsInForTheWaitingOne()
{
    LibraryWindowFixture fixture;
    const ScreenshotRecord saved = fixture.files.savedRecord(8, u"First"_qs);
    LibraryWindow &window = fixture.open({saved});
    LibraryModel &library = fixture.library();
    emitApplicationState(Qt::ApplicationInactive);
    window.show();
    // Leaves a reconciliation waiting for the first drawing, which the one on the next line is to
    // make unnecessary.
    emitApplicationState(Qt::ApplicationActive);
    fixture.context.finderReconciliation->launched(); // the launch's own, after its first paint
    // The launch's look reads the files off the GUI thread, so it may see a
    // file removed now: count the looks instead.
    const quint64 looks = library.finderSync().reconciliationsStarted();
    // Exposure leads to the first drawing, where the waiting look would begin. Had it not been
    // dropped, the count would now be one higher than the number noted after launched().
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(100); // the drawing, and what it queued
    QCOMPARE(library.finderSync().reconciliationsStarted(), looks); // no second look at the files
}

void tst_LibraryWindow::titleFollowsTheSection()
{
    LibraryWindowFixture fixture;
    LibraryWindow &window = fixture.open();
    QCOMPARE(window.windowTitle(), u"Inbox"_qs);
    fixture.router().setLibrarySection(LibrarySection::saved);
    QCOMPARE(window.windowTitle(), u"Saved"_qs);
    // The window itself carries the bare section name; this function adds the application's name.
    // An empty section leaves that name alone, without a dash before it.
    QCOMPARE(LibraryWindowController::windowTitle(u"Saved"_qs), u"Saved — Glimpsehold"_qs);
    QCOMPARE(LibraryWindowController::windowTitle(QString()), u"Glimpsehold"_qs);
}

GLIMPSEHOLD_TEST_MAIN(tst_LibraryWindow)
#include "tst_librarywindow.moc"
