/*
 * Drives the naming panel with key presses and clicks over a real library in a temporary folder,
 * and reads the results from the widgets, the coordinator and the stored records. Inbox prepares
 * the library; Panel adds the view with a fake window around it, and Window uses the app's own
 * window and Qt's file dialog. A test usually opens a record through the coordinator, types or
 * clicks, and waits on the event loop until a save has ended. The folder chooser of the desktop
 * portal is tested against a fake one on a private bus, and plain rules are tested through tables.
 */
#include "../../GlimpseholdCore/services/library/LibraryFixture.h"

#include "NamingDoubles.h"
#include "TestMain.h"

#include "naming/DestinationRow.h"
#include "naming/DestinationRowState.h"
#include "models/FolderChooserStart.h"
#include "shared/NamingForm.h"
#include "naming/NamingPanelController.h"
#include "naming/NamingPanelView.h"
#include "naming/NamingPreview.h"
#include "naming/PortalFolderChooser.h"
#include "looks/ThumbnailView.h"
#include "looks/WarningLine.h"
#include "models/PathNames.h"
#include "services/library/ExportWriter.h"
#include "services/naming/NamingCoordinator.h"
#include "shell/LibraryAlerts.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace glimpsehold;
using test::at;
using test::FakeNamingPanel;
using test::LibraryFixture;

// Lets an optional string be a column type in the test tables. It must stand outside any namespace
// and before the first use in addColumn().
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

const QUuid A = LibraryFixture::uuid(1);
const QUuid B = LibraryFixture::uuid(2);

/// Inbox records A and B (B with a note) in a library on a temporary folder,
/// with their images and an empty "Shots" folder.
struct Inbox {
    LibraryFixture library;
    QString shots;

    Inbox()
    {
        // The folder lies inside the library's temporary folder, so it goes away with it.
        shots = library.dir.path() + u"/Shots"_qs;
        QDir().mkpath(shots);
        ScreenshotRecord b = LibraryFixture::capture(B, at(9, 2), 2);
        b.note = u"from the standup"_qs;
        const QList<ScreenshotRecord> records{LibraryFixture::capture(A, at(9, 1), 1), b};
        // The images and the seeded records are in place before the library opens, so it opens on
        // a complete inbox.
        for (const ScreenshotRecord &record : records)
            LibraryFixture::writeImage(library.originals() + u'/' + record.storedFilename);
        library.seed(records);
        library.open();
    }
};

/// The panel's view over a real coordinator and library, the window itself a fake.
struct Panel : Inbox {
    FakeNamingPanel window;
    std::unique_ptr<NamingCoordinator> naming;
    std::unique_ptr<NamingPanelView> view;

    Panel()
    {
        // The coordinator takes its window from the fake's factory and its time from the library's
        // clock, so no real panel window appears.
        naming = std::make_unique<NamingCoordinator>(*library.model, window.factory(), library.clock);
        view = std::make_unique<NamingPanelView>(*naming);
        view->resize(460, 640);
        view->show();
        view->activateWindow();
        // The tests need an active window: until there is one, QApplication::focusWidget() is
        // null. Showing the view matters too, since isVisible() is false for a child of a hidden
        // window.
        QVERIFY(QTest::qWaitForWindowActive(view.get()));
    }
    // The view is built on *naming, so it goes first, while the coordinator and the library are
    // still there.
    ~Panel() { view.reset(); }

    // The arrow reaches the coordinator and the dot reaches this struct: panel->open(A) is a call
    // on the coordinator, panel.view is the widget.
    NamingCoordinator *operator->() { return naming.get(); }
};

/// The coordinator with the app's own window, made on first use; its frame
/// goes into `settings`.
struct Window : Inbox {
    // Read when the controller is made, not when this struct is. A test can therefore put another
    // run's settings here as long as it does so before the first open().
    std::shared_ptr<MemoryUserDefaults> settings = std::make_shared<MemoryUserDefaults>();
    // Not owned: the factory below hands the controller to the coordinator and keeps this pointer
    // for the tests. It is null until the first record is opened.
    NamingPanelController *controller = nullptr;
    std::unique_ptr<NamingCoordinator> naming;

    Window()
    {
        // The factory captures this struct by its address, so a Window has to stay where it was
        // made.
        naming = std::make_unique<NamingCoordinator>(
            *library.model,
            [this](NamingCoordinator &coordinator) {
                auto made = std::make_unique<NamingPanelController>(coordinator, settings, library.clock);
                made->isPortalRunning = [] { return false; }; // Qt's dialog, whatever desktop runs the test
                controller = made.get();
                return made;
            },
            library.clock);
    }

    NamingCoordinator *operator->() { return naming.get(); }
    [[nodiscard]] NamingPanel *panel() const { return controller ? controller->panel() : nullptr; }
    // Call it only after a record was opened, since it uses panel() without a check. It answers
    // null when no file dialog is there.
    [[nodiscard]] QFileDialog *chooser() const { return panel()->findChild<QFileDialog *>(); }
};

// The texts in the order in which the chips are shown, so a comparison also checks their order.
QStringList chipTexts(const NamingPreview &preview)
{
    QStringList texts;
    for (const NamingChip *chip : preview.visibleChips())
        texts << chip->text();
    return texts;
}

} // namespace

class tst_NamingPanel : public QObject {
    Q_OBJECT
private slots:
    void withoutARecordThePanelIsEmpty();
    void nameFieldShowsWhyANameCannotBeUsed_data();
    void nameFieldShowsWhyANameCannotBeUsed();
    void typingReachesTheDraftAndReturnSavesOutsideTheNote();
    void footerFollowsTheQueueAndTheSave();
    void failureLineWrapsAndCanBeCopied();
    void noteOpensForARecordWithANote();
    void chipsSayWhereAndHowLarge_data();
    void chipsSayWhereAndHowLarge();
    void destinationRowState_data();
    void destinationRowState();
    void destinationRowFollowsTheFolderAndTheSave();
    void panelIsAUtilityWindowAboveTheOthers();
    void closingByTheUserWritesTheDraftAndEmptiesTheQueue();
    void panelFrameIsKeptForTheNextRun();
    void folderChooserIsADirectoryDialogOnThePanel();
    void theKeyboardComesBackToThePanelAfterTheChooser_data();
    void theKeyboardComesBackToThePanelAfterTheChooser();
    void failedSaveAfterMovingOnIsAnAlertWithoutTheLibraryWindow();
    void chooserStartsAtTheDestinationElseTheLastFolderElsePictures_data();
    void chooserStartsAtTheDestinationElseTheLastFolderElsePictures();
    void portalChoosesTheFolderWhenOneRuns();
};

void tst_NamingPanel::withoutARecordThePanelIsEmpty()
{
    Panel panel;
    QVERIFY(!panel.view->form()->isVisible());
    panel->open(A);
    QVERIFY(panel.view->form()->isVisible());
    // The fake window has no close button to press, so the test makes the call that a closing
    // window would make.
    panel->panelWillClose();
    QVERIFY(!panel.view->form()->isVisible());
}

void tst_NamingPanel::nameFieldShowsWhyANameCannotBeUsed_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("problem"); // empty: accepted
    // The rows cover the two ways to refuse a name: nothing is left of it, or it holds a forbidden
    // character. The extension alone counts as nothing, while an extension after a real name is
    // accepted.
    QTest::newRow("nothing") << QString() << u"Enter a name."_qs;
    QTest::newRow("spaces") << u"   "_qs << u"Enter a name."_qs;
    QTest::newRow("only the extension") << u".png"_qs << u"Enter a name."_qs;
    QTest::newRow("a slash") << u"Q3/report"_qs << u"Names can’t contain “/” or “:”."_qs;
    QTest::newRow("the extension typed") << u"Report.png"_qs << QString();
}

void tst_NamingPanel::nameFieldShowsWhyANameCannotBeUsed()
{
    QFETCH(QString, typed);
    QFETCH(QString, problem);
    Panel panel;
    panel->open(A);
    // An empty text sends no keys, so the first row checks the panel just as it opens.
    QTest::keyClicks(panel.view->nameField(), typed);
    // The draft keeps exactly what was typed, even when it cannot be used as a name; only saving
    // is held back.
    QCOMPARE(panel->draftName(), typed);
    QCOMPARE(panel.view->nameProblem()->isVisible(), !problem.isEmpty());
    QCOMPARE(panel.view->nameProblem()->text(), problem);
    QCOMPARE(panel.view->saveButton()->isEnabled(), problem.isEmpty());
}

void tst_NamingPanel::typingReachesTheDraftAndReturnSavesOutsideTheNote()
{
    Panel panel;
    panel->open(A);
    QTest::keyClicks(panel.view->nameField(), u"a/b"_qs);
    QTest::keyClick(panel.view->nameField(), Qt::Key_Return); // refused: nothing runs
    QVERIFY(!panel->isSaving());
    // The chooser list stays empty as well: a refused name must not get as far as asking for a
    // folder.
    QVERIFY(panel.window.chooserStarts.empty());

    // Return in the note is a new line there, nothing else
    panel.view->noteToggle()->click();
    QVERIFY(panel.view->isNoteShown());
    QTest::keyClicks(panel.view->noteEditor(), u"first"_qs);
    // In the editor Return makes a line break, and the draft receives it as a newline between the
    // two words.
    QTest::keyClick(panel.view->noteEditor(), Qt::Key_Return);
    QTest::keyClicks(panel.view->noteEditor(), u"second"_qs);
    QCOMPARE(panel->draftNote(), u"first\nsecond"_qs);

    // The field still holds the refused "a/b", and typing would add to it.
    panel.view->nameField()->clear();
    QTest::keyClicks(panel.view->nameField(), u"Login page"_qs);
    // a click on the form's background leaves the keyboard in the name field
    panel.view->nameField()->setFocus();
    // The point lies near the corner of the form, where the click is meant to hit the background
    // and not a field.
    QTest::mouseClick(panel.view->findChild<QScrollArea *>()->widget(), Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(QApplication::focusWidget(), panel.view->nameField());
    QVERIFY(panel.window.chooserStarts.empty());
    QTest::keyClick(panel.view->nameField(), Qt::Key_Return); // no folder yet: the chooser
    // The name is now valid but no folder is chosen, so Return asks for one. A count of exactly
    // one also shows that the earlier Return keys added nothing.
    QCOMPARE(panel.window.chooserStarts.size(), std::size_t(1));
}

void tst_NamingPanel::footerFollowsTheQueueAndTheSave()
{
    Panel panel;
    panel->open(A);
    QVERIFY(!panel.view->waitingLabel()->isVisible()); // never "0 more waiting"
    // A record opened later comes to the front and the earlier one waits: B is now on screen and A
    // is the "1 more waiting".
    panel->open(B);
    QVERIFY(panel.view->waitingLabel()->isVisible());
    QCOMPARE(panel.view->waitingLabel()->text(), u"1 more waiting"_qs);

    QTest::keyClicks(panel.view->nameField(), u"Standup"_qs);
    panel->chooseDestination(panel.shots);
    // The save is still running when click() returns, so the disabled buttons can be checked
    // before the event loop goes on.
    panel.view->saveButton()->click();
    QVERIFY(panel->isSaving());
    QVERIFY(!panel.view->saveButton()->isEnabled());
    QVERIFY(!panel.view->nameLaterButton()->isEnabled());
    QCOMPARE(panel.view->saveButton()->text(), QString()); // the spinner instead
    QTest::keyClick(panel.view->nameField(), Qt::Key_Escape); // Name Later is off while saving
    // Still saving, so Escape neither ended the save nor moved on to the next record.
    QVERIFY(panel->isSaving());
    // Runs the event loop until the save has ended, or gives up after the default time of
    // qWaitFor().
    QVERIFY(QTest::qWaitFor([&] { return !panel->isSaving(); }));
    QCOMPARE(panel.view->saveButton()->text(), u"Save"_qs);
    QVERIFY(panel.view->nameLaterButton()->isEnabled());
    QVERIFY(!panel.view->waitingLabel()->isVisible()); // A, the last one, is on screen

    // Esc is Name Later
    QCOMPARE(panel->currentRecord()->id, A);
    QTest::keyClick(panel.view->nameField(), Qt::Key_Escape);
    // Nothing was waiting behind A, so putting it off leaves the panel without a record.
    QVERIFY(!panel->currentRecord());

    // Copied shows after a copy
    panel->open(A);
    panel.view->copyButton()->click();
    QVERIFY(panel.view->copiedLabel()->isVisible());
    // The accessible name still says what the button does, even while the view reports the copy.
    QCOMPARE(panel.view->copyButton()->accessibleName(), u"Copy Image"_qs);
}

void tst_NamingPanel::failureLineWrapsAndCanBeCopied()
{
    Panel panel;
    panel->open(A);
    QVERIFY(!panel.view->errorLine()->isVisible());
    QTest::keyClicks(panel.view->nameField(), u"Report"_qs);
    // This folder is never created, so the save must fail. Its long name makes the message wrap.
    const QString gone = panel.shots + u"/A folder whose name is long enough to need more than one line in the panel"_qs;
    panel->chooseDestination(gone);
    panel->save();
    QVERIFY(QTest::qWaitFor([&] { return !panel->isSaving(); }));
    QVERIFY(panel.view->errorLine()->isVisible());
    // The error may be read without a check because the visible error line has just shown that
    // there is one.
    QCOMPARE(panel.view->errorText()->text(), *panel->panelError());
    QVERIFY(panel.view->errorText()->wordWrap());
    QVERIFY(panel.view->errorText()->textInteractionFlags() & Qt::TextSelectableByMouse);
    // One line is one font height and two lines are two, so 1.5 separates them. With a line of 16
    // pixels the limit is 24: a single line fails and two lines, 32, pass.
    QVERIFY(panel.view->errorText()->heightForWidth(300) > 1.5 * panel.view->errorText()->fontMetrics().height());
}

void tst_NamingPanel::noteOpensForARecordWithANote()
{
    Panel panel;
    panel->open(B);
    QVERIFY(panel.view->isNoteShown());
    QCOMPARE(panel.view->noteEditor()->toPlainText(), u"from the standup"_qs);
    panel->open(A);
    // B's open note does not carry over: A has no note, so the editor is closed again.
    QVERIFY(!panel.view->isNoteShown());
    panel.view->noteToggle()->click(); // by hand: stays until the record changes
    // Opening the record that is already on screen is no change of record, so the note opened by
    // hand stays.
    panel->open(A);
    QVERIFY(panel.view->isNoteShown());
    // Going to B and back is a change, and A then starts closed once more.
    panel->open(B);
    panel->open(A);
    QVERIFY(!panel.view->isNoteShown());
}

void tst_NamingPanel::chipsSayWhereAndHowLarge_data()
{
    QTest::addColumn<ScreenshotRecord>("record");
    QTest::addColumn<QStringList>("chips");

    ScreenshotRecord window = LibraryFixture::capture(A, at(9, 1), 1);
    // A capture shows its application, its mode and its size, in that order.
    window.origin = ScreenshotOrigin::captured(CaptureMode::window);
    window.sourceApp = SourceApp{u"Text Editor"_qs, u"org.gnome.TextEditor"_qs};
    window.pixelWidth = 1920;
    window.pixelHeight = 1080;
    QTest::newRow("capture with its application") << window
                                                  << QStringList{u"Text Editor"_qs, u"Window"_qs, u"1920 × 1080"_qs};

    ScreenshotRecord imported = LibraryFixture::capture(A, at(9, 1));
    imported.origin = ScreenshotOrigin::imported(u"/home/ana/wide.png"_qs);
    // Five digits show that the number has no thousands separator, such as "12,000".
    imported.pixelWidth = 12000;
    imported.pixelHeight = 800;
    QTest::newRow("import, no grouping") << imported << QStringList{u"Imported"_qs, u"12000 × 800"_qs};

    ScreenshotRecord modeless = LibraryFixture::capture(A, at(9, 1));
    // Without a mode there is no chip for it, and without an application none for that either. The
    // size is still shown, even as 0 × 0.
    modeless.origin.captureMode.reset();
    modeless.pixelWidth = 0;
    modeless.pixelHeight = 0;
    QTest::newRow("capture without a mode") << modeless << QStringList{u"0 × 0"_qs};
}

void tst_NamingPanel::chipsSayWhereAndHowLarge()
{
    QFETCH(ScreenshotRecord, record);
    QFETCH(QStringList, chips);
    // The preview is not shown here, so visibleChips() has to go by which chips are meant to be
    // seen, not by what is on screen.
    NamingPreview preview;
    preview.setRecord(record, QString());
    QCOMPARE(chipTexts(preview), chips);
    QCOMPARE(preview.picture()->accessibleName(), u"Screenshot preview"_qs);
}

void tst_NamingPanel::destinationRowState_data()
{
    QTest::addColumn<std::optional<QString>>("destination");
    QTest::addColumn<bool>("available");
    QTest::addColumn<bool>("saving");
    QTest::addColumn<QStringList>("recent");
    QTest::addColumn<DestinationRowState>("expected");

    const QString home = u"/home/ana"_qs;
    const QStringList twoRecent{u"/home/ana/Pictures/Shots"_qs, u"/media/usb/Old"_qs};
    // An entry's text is the folder's own name, a dash and its path, with the home folder
    // shortened to a tilde. A path outside home stays whole.
    const QList<DestinationRowState::RecentFolder> twoItems{
        {u"/home/ana/Pictures/Shots"_qs, u"Shots — ~/Pictures/Shots"_qs},
        {u"/media/usb/Old"_qs, u"Old — /media/usb/Old"_qs}};

    // A state left at its defaults is what the row shows before any folder is chosen.
    DestinationRowState none;
    QTest::newRow("no folder, nothing recent") << std::optional<QString>() << true << false << QStringList() << none;

    DestinationRowState chosen;
    chosen.folderName = u"Shots"_qs;
    chosen.folderPath = u"~/Pictures/Shots"_qs;
    chosen.canPickRecent = true;
    chosen.recentFolders = twoItems;
    QTest::newRow("a folder in home, listed among the recent ones")
        << std::optional(u"/home/ana/Pictures/Shots"_qs) << true << false << twoRecent << chosen;

    // Copied from the chosen state, so the warning is the one difference: name, path and both
    // buttons stay as they were.
    DestinationRowState unavailable = chosen;
    unavailable.showsWarning = true;
    QTest::newRow("a folder that is gone")
        << std::optional(u"/home/ana/Pictures/Shots"_qs) << false << false << twoRecent << unavailable;

    // While saving, both ways to change the folder are off, but the folder and the recent entries
    // are still listed.
    DestinationRowState saving = chosen;
    saving.canChange = false;
    saving.canPickRecent = false;
    QTest::newRow("while saving") << std::optional(u"/home/ana/Pictures/Shots"_qs) << true << true << twoRecent
                                  << saving;

    // No recent folders are passed here, so the pick stays at its default although a folder is
    // chosen.
    DestinationRowState outside;
    outside.folderName = u"Old"_qs;
    outside.folderPath = u"/media/usb/Old"_qs;
    QTest::newRow("outside home") << std::optional(u"/media/usb/Old"_qs) << true << false << QStringList()
                                  << outside;
}

void tst_NamingPanel::destinationRowState()
{
    QFETCH(std::optional<QString>, destination);
    QFETCH(bool, available);
    QFETCH(bool, saving);
    QFETCH(QStringList, recent);
    QFETCH(DestinationRowState, expected);
    // The home folder is passed in, so the rows give the same result whoever runs the test.
    QCOMPARE(DestinationRowState::of(destination, available, saving, recent, u"/home/ana"_qs), expected);
}

void tst_NamingPanel::destinationRowFollowsTheFolderAndTheSave()
{
    Panel panel;
    int checks = 0;
    // Counts the calls and then runs the real check, so the test can see both when the folder is
    // looked at and what comes of it. The counter is declared first because the row keeps a
    // reference to it.
    DestinationRow row(*panel.naming, nullptr, [&](const QString &folder) {
        ++checks;
        ExportWriter::checkDestination(folder);
    });
    // The row has to be visible, or the repaint further down would paint nothing and prove
    // nothing.
    row.show();
    panel->open(A);
    QVERIFY(!row.recentButton()->isEnabled()); // nothing saved yet
    QVERIFY(row.changeButton()->isEnabled());

    // a folder that goes away: noticed when the row is looked at again, not while it paints
    const QString folder = panel.shots + u"/Later"_qs;
    QDir().mkpath(folder);
    panel->chooseDestination(folder);
    // The folder exists at this point, so a warning later can only come from its removal.
    QVERIFY(!row.state().showsWarning);
    QDir(folder).removeRecursively();
    const int checksBefore = checks;
    row.repaint();
    // An equal count shows that painting does not look at the disk.
    QCOMPARE(checks, checksBefore);
    // Stands for the moment the row is looked at again; here the folder is checked anew.
    row.refresh();
    QVERIFY(row.state().showsWarning);

    // the recent folders after a save, and a pick among them
    panel->chooseDestination(panel.shots);
    QTest::keyClicks(panel.view->nameField(), u"First"_qs);
    panel->save();
    // The change button is off as soon as the save starts, before the event loop has run.
    QVERIFY(!row.changeButton()->isEnabled());
    QVERIFY(QTest::qWaitFor([&] { return !panel->isSaving(); }));
    QVERIFY(row.changeButton()->isEnabled());
    QVERIFY(row.recentButton()->isEnabled());
    const QList<QAction *> items = row.recentButton()->menu()->actions();
    // Choosing the folder that went away did not make it a recent one; the folder saved to is the
    // single entry.
    QCOMPARE(items.size(), 1);
    QCOMPARE(items.first()->text(), u"Shots — "_qs + PathNames::abbreviatingHome(panel.shots, QDir::homePath()));
    panel->open(B);
    // B gets another folder first, so that the pick below visibly changes something.
    panel->chooseDestination(folder);
    // The entry was fetched before B was opened, so this also relies on the row keeping its menu
    // entries while the recent folders stay the same.
    items.first()->trigger();
    QCOMPARE(panel->destinationPath(), panel.shots);
    // The pick is stored in B's record at once, not just held by the coordinator.
    QCOMPARE(panel.library.model->record(B)->draftDestinationPath, panel.shots);
}

void tst_NamingPanel::panelIsAUtilityWindowAboveTheOthers()
{
    Window window;
    QVERIFY(!window.controller); // made on first use
    window->open(A);
    NamingPanel *panel = window.panel();
    QVERIFY(panel);
    // The focus check below needs the active window, since there is no focus widget before that.
    QVERIFY(QTest::qWaitForWindowActive(panel));
    QCOMPARE(panel->windowTitle(), u"Name Screenshot"_qs);
    // A utility window: no minimise or maximise, yet it takes typing and stays when the app is left.
    QCOMPARE(panel->windowType(), Qt::Tool);
    // The two flags are tested together: either of them being set would fail the check.
    QVERIFY(!(panel->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QVERIFY(panel->windowFlags() & Qt::WindowCloseButtonHint);
    QVERIFY(panel->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(!(panel->windowFlags() & Qt::WindowDoesNotAcceptFocus));
    QCOMPARE(panel->size(), NamingPanelController::contentSize);
    QCOMPARE(panel->minimumSize(), NamingPanelController::minimumContentSize);
    // The keyboard is in the name field right after opening, so typing works without a click.
    QCOMPARE(QApplication::focusWidget(), window.controller->view()->nameField());

    // the queue runs out: the panel goes without a close
    QTest::keyClicks(window.controller->view()->nameField(), u"Kept"_qs);
    // No other record waits, so putting this one off hides the panel.
    window->nameLater();
    QVERIFY(!panel->isVisible());
    // The typed name is kept with the record although it was not saved under that name.
    QCOMPARE(window.library.model->record(A)->name, u"Kept"_qs);

    // the same window comes back for the next record
    window->open(B);
    // The same pointer shows that the window was hidden before and not destroyed.
    QCOMPARE(window.panel(), panel);
    QVERIFY(panel->isVisible());
}

void tst_NamingPanel::closingByTheUserWritesTheDraftAndEmptiesTheQueue()
{
    Window window;
    window->open(A);
    window->open(B);
    // The count leaves out the record on screen: two were opened and one of them waits.
    QCOMPARE(window->pendingCount(), 1);
    QTest::keyClicks(window.controller->view()->nameField(), u"Standup"_qs);
    // A draft is otherwise written after a short pause in typing. The next line reads the record
    // without waiting, so closing has to write it straight away.
    QVERIFY(window.panel()->close()); // within the pause: written at once
    QCOMPARE(window.library.model->record(B)->name, u"Standup"_qs);
    QVERIFY(!window->currentRecord());
    QCOMPARE(window->pendingCount(), 0);
    window->open(A);
    // Had B stayed in the queue, opening A would count 1 here.
    QCOMPARE(window->pendingCount(), 0); // B did not wait on
}

void tst_NamingPanel::panelFrameIsKeptForTheNextRun()
{
    QRect moved;
    // Declared outside the block, so the settings outlive the first window as they would outlive a
    // run of the app.
    std::shared_ptr<MemoryUserDefaults> settings;
    {
        Window window;
        settings = window.settings;
        window->open(A);
        // The window system may place a window as it appears, so the move waits until the panel is
        // on screen.
        QVERIFY(QTest::qWaitForWindowExposed(window.panel()));
        window.panel()->setGeometry(QRect(QPoint(40, 60), QSize(420, 500)));
        // Read back and not taken from the request, because the platform may adjust what it is
        // asked for.
        moved = window.panel()->geometry();
        window.panel()->close();
        QVERIFY(settings->data(NamingPanelController::frameKey).has_value());
    }
    Window later;
    // Must come before open(), because the controller takes its settings when it is made.
    later.settings = settings;
    later->open(A);
    QCOMPARE(later.panel()->geometry(), moved);
}

namespace {
// The panel open on A with a folder destination, its folder chooser shown.
QFileDialog *openFolderChooser(Window &window)
{
    // The record goes first: it makes the controller, without which chooser() has no panel to
    // search.
    window->open(A);
    window->chooseDestination(window.shots);
    window->changeFolder(false);
    return window.chooser();
}
} // namespace

void tst_NamingPanel::theKeyboardComesBackToThePanelAfterTheChooser_data()
{
    QTest::addColumn<bool>("chosen");
    QTest::newRow("chosen") << true;
    QTest::newRow("cancelled") << false;
}

// Once the chooser goes, the window manager hands the keyboard to a window
// of its own choice; the panel takes it back, so typing and Return reach it.
void tst_NamingPanel::theKeyboardComesBackToThePanelAfterTheChooser()
{
    QFETCH(bool, chosen);
    Window window;
    QFileDialog *chooser = openFolderChooser(window);
    QVERIFY(chooser);
    // Another window takes the keyboard first. Without it the panel might become active just
    // because the dialog closed, and the test would not show that it asks for the keyboard.
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    // QFileDialog makes accept() protected while QDialog has it public, so the call goes through
    // the base class and still runs the file dialog's version.
    QDialog *dialog = chooser; // accept() is Qt's to call on a file dialog
    if (chosen)
        dialog->accept();
    else
        dialog->reject();
    // Activation comes from the window system some time later, so the comparison is repeated. The
    // cast gives both sides the same pointer type.
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(window.panel()));
}

void tst_NamingPanel::folderChooserIsADirectoryDialogOnThePanel()
{
    Window window;
    QFileDialog *chooser = openFolderChooser(window);
    QVERIFY(chooser);
    QVERIFY(chooser->isVisible()); // opened, not run in a loop of its own
    QCOMPARE(chooser->windowTitle(), u"Choose a Folder"_qs);
    QCOMPARE(chooser->fileMode(), QFileDialog::Directory);
    QVERIFY(chooser->testOption(QFileDialog::ShowDirsOnly));
    QCOMPARE(chooser->labelText(QFileDialog::Accept), u"Choose"_qs);
    // The dialog blocks the panel it belongs to and leaves other windows usable.
    QCOMPARE(chooser->windowModality(), Qt::WindowModal);
    QCOMPARE(chooser->directory().absolutePath(), window.shots);
    // Qt's dialog says what the folder is for, above its own rows.
    const QLabel *message = chooser->findChild<QLabel *>(u"chooserMessage"_qs);
    // The checks that follow use the pointer, so a missing label must end the test here.
    QVERIFY(message);
    QCOMPARE(message->text(), u"Choose where to save the screenshot."_qs);
    QVERIFY(message->isVisible());
    window->changeFolder(false); // one at a time
    // The second request made no second dialog while the first was open.
    QCOMPARE(window.panel()->findChildren<QFileDialog *>().size(), 1);

    chooser->reject(); // cancelled: nothing changes
    // Cancelling takes effect at once; no event loop has run in between.
    QVERIFY(!window->isChoosingFolder());
    QCOMPARE(window->destinationPath(), window.shots);

    // a start folder that went away is not where the chooser opens
    const QString later = window.shots + u"/Later"_qs;
    // The folder is made first and removed after it was chosen, so the coordinator is left with a
    // destination that no longer exists.
    QDir().mkpath(later);
    window->chooseDestination(later);
    QDir(later).removeRecursively();
    // The cancelled dialog is deleted later by the event loop. Until then chooser() would find the
    // old one instead of the next.
    QTRY_VERIFY(!window.chooser()); // the cancelled one is gone
    window->changeFolder(false);
    QVERIFY(window.chooser()->directory().absolutePath() != later);
    QVERIFY(window.chooser()->directory().absolutePath() != QDir::currentPath()); // never the process's own folder
    window.chooser()->reject();
}

void tst_NamingPanel::failedSaveAfterMovingOnIsAnAlertWithoutTheLibraryWindow()
{
    Panel panel;
    // Listens to the library model, which is the way an error gets out when no panel shows it.
    LibraryAlerts alerts(*panel.library.model);
    panel->open(A);
    QTest::keyClicks(panel.view->nameField(), u"Report"_qs);
    panel->chooseDestination(panel.shots);
    panel.library.blockDocument(); // the image is written, the library cannot record it
    panel->save();
    // Comes right after save(), while the save still runs, so the failure finds no open panel for
    // its error line.
    panel->panelWillClose(); // the user closed the panel while it saved
    QVERIFY(QTest::qWaitFor([&] { return !panel->isSaving(); }));
    // Lifted only after the save has ended; any earlier, and the save could succeed.
    panel.library.unblockDocument();
    // The alert is made from the event loop, so its pointer is checked before its visibility on
    // each try.
    QTRY_VERIFY(alerts.alert() && alerts.alert()->isVisible());
    QCOMPARE(alerts.alert()->text(), NamingCoordinator::saveFailedTitle);
    // The alert shows the model's own message, not a text of its own.
    QCOMPARE(alerts.alert()->informativeText(), panel.library.model->presentedError()->message);
    QVERIFY(!alerts.alert()->informativeText().isEmpty());
}

void tst_NamingPanel::chooserStartsAtTheDestinationElseTheLastFolderElsePictures_data()
{
    QTest::addColumn<std::optional<QString>>("destination");
    QTest::addColumn<std::optional<QString>>("lastUsed");
    QTest::addColumn<QString>("pictures");
    QTest::addColumn<QString>("start");
    // The rows go down the order of choice: the destination, the last folder, pictures, home. The
    // next one is used when a folder is not set or is not there.
    const std::optional<QString> none;
    QTest::newRow("the destination") << std::optional(u"/dest"_qs) << std::optional(u"/last"_qs) << u"/pics"_qs
                                     << u"/dest"_qs;
    QTest::newRow("no destination: the last folder") << none << std::optional(u"/last"_qs) << u"/pics"_qs
                                                     << u"/last"_qs;
    QTest::newRow("a destination that went away") << std::optional(u"/gone"_qs) << std::optional(u"/last"_qs)
                                                  << u"/pics"_qs << u"/last"_qs;
    QTest::newRow("nothing used yet: pictures") << none << none << u"/pics"_qs << u"/pics"_qs;
    // With no destination, "/gone" and "/nopics" both missing from the test's folder list, the
    // search ends at "/home".
    QTest::newRow("no pictures folder: home") << none << std::optional(u"/gone"_qs) << u"/nopics"_qs << u"/home"_qs;
}

void tst_NamingPanel::chooserStartsAtTheDestinationElseTheLastFolderElsePictures()
{
    QFETCH(std::optional<QString>, destination);
    QFETCH(std::optional<QString>, lastUsed);
    QFETCH(QString, pictures);
    QFETCH(QString, start);
    // This list stands in for the disk: a folder exists here if its path is listed, so no real
    // folder is touched.
    const QStringList folders{u"/dest"_qs, u"/last"_qs, u"/pics"_qs, u"/home"_qs};
    QCOMPARE(FolderChooserStart::folder({destination, lastUsed, pictures, u"/home"_qs},
                                        [&](const QString &path) { return folders.contains(path); }),
             start);
}

namespace {

/// The desktop portal's file chooser as a test plays it: it keeps what it
/// was asked and answers at once with `answer` (none: cancelled).
class FakePortal final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.FileChooser")
    Q_PROPERTY(uint version MEMBER version)
public:
    explicit FakePortal(QDBusConnection bus) : m_bus(std::move(bus)) {}
    // Exported over the bus as a property, so a client can read it before it asks for a folder.
    // The test lowers it later.
    uint version = 4;
    QString parent;
    QString title;
    QVariantMap options;
    std::optional<QString> answer;

public slots:
    QDBusObjectPath OpenFile(const QString &parentWindow, const QString &dialogTitle, const QVariantMap &given,
                             const QDBusMessage &message)
    {
        parent = parentWindow;
        title = dialogTitle;
        options = given;
        // A portal answers on a path made from the caller's bus name and its token, so the caller
        // can listen there before it calls. The name ":1.42" loses its colon and becomes "1_42",
        // giving ".../request/1_42/" followed by the token.
        QString sender = message.service();
        sender.remove(0, 1).replace(u'.', u'_');
        const QString path = u"/org/freedesktop/portal/desktop/request/"_qs + sender + u'/' +
                             given.value(u"handle_token"_qs).toString();
        // Stays empty when the user cancelled; otherwise it holds one file URL in a list.
        QVariantMap results;
        if (answer)
            results.insert(u"uris"_qs, QStringList{QUrl::fromLocalFile(*answer).toString()});
        QDBusMessage response =
            QDBusMessage::createSignal(path, u"org.freedesktop.portal.Request"_qs, u"Response"_qs);
        // The first value tells the outcome: 0 for a choice, 1 for a cancelled dialog.
        response << uint(answer ? 0 : 1) << results;
        // After the reply, as a portal answers once the user has chosen.
        QMetaObject::invokeMethod(this, [bus = m_bus, response] { bus.send(response); },
                                  Qt::QueuedConnection);
        // The same path on which the response is sent, so the caller can match the two.
        return QDBusObjectPath(path);
    }

private:
    QDBusConnection m_bus;
};

/// A session bus of the test's own, when dbus-daemon is there to run one.
struct PrivateBus {
    QProcess daemon;
    QString address;

    PrivateBus()
    {
        // Without forking, the daemon stays this process's child and can be stopped by the
        // destructor. It prints the bus address on its standard output, which is read below.
        daemon.start(u"dbus-daemon"_qs, {u"--session"_qs, u"--nofork"_qs, u"--print-address=1"_qs});
        // A daemon that is missing or silent leaves the address empty, and the test takes that as
        // the sign to skip.
        if (!daemon.waitForStarted(2000) || !daemon.waitForReadyRead(2000))
            return;
        // The printed line ends in a newline, which is no part of the address.
        address = QString::fromUtf8(daemon.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        daemon.terminate();
        // Gives the daemon up to two seconds to end before the QProcess is destroyed.
        daemon.waitForFinished(2000);
    }
};

} // namespace

void tst_NamingPanel::portalChoosesTheFolderWhenOneRuns()
{
    PrivateBus bus;
    if (bus.address.isEmpty())
        QSKIP("no dbus-daemon to run a session bus of the test's own");
    // Two named connections make the portal and the app separate peers, so the calls really cross
    // the bus.
    QDBusConnection service = QDBusConnection::connectToBus(bus.address, u"portal"_qs);
    QDBusConnection app = QDBusConnection::connectToBus(bus.address, u"app"_qs);
    QVERIFY(service.isConnected() && app.isConnected());
    QVERIFY(!PortalFolderChooser::isRunning(app)); // none yet: Qt's dialog then

    FakePortal portal(service);
    // Exporting the properties as well makes the version readable. The object is registered before
    // the service name, so it is there when the name appears.
    QVERIFY(service.registerObject(u"/org/freedesktop/portal/desktop"_qs, &portal,
                                   QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties));
    QVERIFY(service.registerService(u"org.freedesktop.portal.Desktop"_qs));
    QVERIFY(PortalFolderChooser::isRunning(app));

    PortalFolderChooser chooser(app);
    QTemporaryDir folder;
    portal.answer = folder.path();
    std::optional<PortalFolderChooser::Outcome> outcome;
    // The fake portal lives in this same thread, so its answer arrives once the event loop runs in
    // the wait below. The callback writes to outcome by reference, so outcome has to outlive the
    // request.
    chooser.choose({u"x11:1a2b"_qs, u"Choose a Folder"_qs, u"Choose"_qs, u"/home/ana/Pictures"_qs},
                   [&](const PortalFolderChooser::Outcome &given) { outcome = given; });
    QTRY_VERIFY(outcome);
    QCOMPARE(outcome->kind, PortalFolderChooser::Outcome::Kind::chosen);
    QCOMPARE(outcome->folder, folder.path());
    QCOMPARE(portal.parent, u"x11:1a2b"_qs);
    QCOMPARE(portal.title, u"Choose a Folder"_qs);
    QCOMPARE(portal.options.value(u"directory"_qs).toBool(), true);
    QCOMPARE(portal.options.value(u"accept_label"_qs).toString(), u"Choose"_qs);
    // The path is sent as bytes with a closing zero: 18 characters and the zero make 19. The
    // length is given because QByteArray would otherwise stop before the zero.
    QCOMPARE(portal.options.value(u"current_folder"_qs).toByteArray(), QByteArray("/home/ana/Pictures\0", 19));

    // Cancelled: nothing chosen, no dialog of ours after it.
    portal.answer.reset();
    // Emptied before each request, or the wait would be satisfied by the previous outcome.
    outcome.reset();
    chooser.choose({QString(), u"Choose a Folder"_qs, u"Choose"_qs, QString()},
                   [&](const PortalFolderChooser::Outcome &given) { outcome = given; });
    QTRY_VERIFY(outcome);
    QCOMPARE(outcome->kind, PortalFolderChooser::Outcome::Kind::cancelled);
    // OpenFile() replaces the kept options as a whole, so a start folder left from the first
    // request cannot hide here.
    QVERIFY(!portal.options.contains(u"current_folder"_qs));

    // Debian 12's portal (version 3) opens on its recent files whatever it is
    // asked: it is not asked, and Qt's dialog opens in its place.
    portal.version = 3;
    // Cleared so that an empty title afterwards proves that OpenFile() was not called.
    portal.title.clear();
    outcome.reset();
    chooser.choose({QString(), u"Choose a Folder"_qs, u"Choose"_qs, u"/home/ana/Pictures"_qs},
                   [&](const PortalFolderChooser::Outcome &given) { outcome = given; });
    QTRY_VERIFY(outcome);
    QCOMPARE(outcome->kind, PortalFolderChooser::Outcome::Kind::unavailable);
    QVERIFY(portal.title.isEmpty());

    // The name and both connections go before the bus does, since PrivateBus stops the daemon when
    // this test returns.
    service.unregisterService(u"org.freedesktop.portal.Desktop"_qs);
    QDBusConnection::disconnectFromBus(u"portal"_qs);
    QDBusConnection::disconnectFromBus(u"app"_qs);
}

GLIMPSEHOLD_TEST_MAIN(tst_NamingPanel)
#include "tst_namingpanel.moc"
