/*
 * Exercises the app's menus by looking up actions by their visible text, triggering them and
 * comparing what the fakes, the library or the appearance controller hold afterwards. The free
 * helpers return null when nothing matches, so a test can check that an entry is absent as well as
 * present. Entries that depend on state are read after Commands::opened, which emits aboutToShow
 * in place of a real popup. Tests of dialogs and alerts put lambdas into the FileDialogs hooks,
 * and cleanup() takes them out again. The last test leaves the hooks alone and looks at a real
 * QFileDialog.
 */
#include "ShellFakes.h"
#include "TestMain.h"

#include "RawDefaults.h"
#include "looks/AppearanceController.h"
#include "services/app/AppRouter.h"
#include "services/library/LibraryModel.h"
#include "shared/FileActions.h"
#include "shared/FileDialogs.h"
#include "shell/LibraryCommands.h"
#include "shell/MenuBarContent.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace glimpsehold;
using namespace glimpsehold::test;

namespace {

// The match is exact, so the ellipsis in "Settings…" has to be part of the text. A submenu is
// found as well, through the action that carries its title.
QAction *item(const QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// Separators become a dash, so one list comparison covers wording, order and grouping together.
QStringList titles(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *action : menu->actions())
        texts << (action->isSeparator() ? u"—"_qs : action->text());
    return texts;
}

// Null both when there is no such entry and when the entry is a plain action without a menu.
QMenu *submenu(const QMenu *menu, const QString &text)
{
    QAction *action = item(menu, text);
    return action ? action->menu() : nullptr;
}

// Menu bar titles keep their mnemonic mark, so callers pass "&File" and not "File".
QMenu *menuOf(const QMenuBar &bar, const QString &text)
{
    for (QAction *action : bar.actions()) {
        if (action->text() == text)
            return action->menu();
    }
    return nullptr;
}

/// The window's menu bar over a library in a temporary folder and fakes.
struct Commands {
    // Members are built in this order and destroyed in reverse. The folder comes first because the
    // library's path is made from it, and so it is also removed last, after the library has gone.
    QTemporaryDir dir;
    CallLog log;
    // Both PreferenceStore objects below are built over this one store, so it has to be declared
    // before the library and the appearance controller.
    std::shared_ptr<RawDefaults> defaults = std::make_shared<RawDefaults>();
    LibraryModel library{std::make_shared<NoTrasher>(), LibraryDirectory(dir.filePath(u"Library"_qs)),
                         PreferenceStore(defaults)};
    FakeCapture capture{log};
    AppRouter router;
    ThemeRuntime runtime;
    FakeDesktop desktop;
    AppearanceController appearance{PreferenceStore(defaults), &runtime, &desktop};
    LibraryCommands commands{library, capture, router, appearance};
    QMenuBar bar;

    Commands()
    {
        library.load();
        commands.fill(&bar);
    }
    /// Opens a menu as the user would, so it reads the current state.
    static QMenu *opened(QMenu *menu)
    {
        // Emitting the signal by hand runs directly connected slots before the call returns,
        // without a popup or an event loop. Returning the menu lets callers chain a lookup on the
        // refreshed entries.
        emit menu->aboutToShow();
        return menu;
    }
};

} // namespace

class tst_Menus : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after each test function and each data row, failed ones included. Without
    // it a hook would keep a lambda that refers to locals of a test that has already returned.
    void cleanup() { FileDialogs::restore(); }

    void trayToggle_data();
    void trayToggle();
    void trayStyleOffersTheHardwaresChoice_data();
    void trayStyleOffersTheHardwaresChoice();
    void displayMenuOnlyWithTwoDisplays();
    void quitItemQuits();
    void reopeningMenusKeepsNothingOfTheLastOpening();

    void menuBarOrderAndShortcuts();
    void nativeAppearanceOnlyUnderTheNativeTheme();
    void captureItemsOnlyWhileIdle();
    void goToFolderToggles();
    void settingsNeedsAWindowToOpen();
    void cancelledImportImportsNothing();
    void importAddsTheChosenImages();

    void confirmTrashWording_data();
    void confirmTrashWording();
    void locateOpensInAFolderOnlyWhenItExists();
    void imageDialogsOpenOnOneFilterOfEveryImageType_data();
    void imageDialogsOpenOnOneFilterOfEveryImageType();
};

void tst_Menus::trayToggle_data()
{
    QTest::addColumn<bool>("enabledBefore");
    QTest::addColumn<QStringList>("calls");
    // The order counts: the tray is hidden or shown first, and the new setting is saved second.
    QTest::newRow("switch off") << true << QStringList{u"tray hide"_qs, u"tray save off"_qs};
    QTest::newRow("switch on") << false << QStringList{u"tray show"_qs, u"tray save on"_qs};
}

void tst_Menus::trayToggle()
{
    QFETCH(bool, enabledBefore);
    QFETCH(QStringList, calls);
    CallLog log;
    FakeTray tray(log);
    // Enabled and visible start out equal, and one trigger has to turn both over: true and true
    // become false and false.
    tray.enabled = enabledBefore;
    tray.visible = enabledBefore;
    MenuBarContent content(tray, [] {});
    Commands::opened(content.menu());
    QAction *toggle = item(content.menu(), u"Tray"_qs);
    QVERIFY(toggle);
    QCOMPARE(toggle->isChecked(), enabledBefore);

    toggle->trigger();

    QCOMPARE(tray.enabled, !enabledBefore);
    QCOMPARE(tray.visible, !enabledBefore);
    // The log is compared whole, so building and opening the menu must not log a call; just the
    // two calls of the trigger may be there.
    QCOMPARE(log.calls, calls);
}

void tst_Menus::trayStyleOffersTheHardwaresChoice_data()
{
    QTest::addColumn<bool>("notch");
    QTest::addColumn<QStringList>("choices");
    // The hardware changes the first choice alone. "Island" is second in both rows, which is why
    // the test can pick index 1 each time.
    QTest::newRow("no notch") << false << QStringList{u"Top-Center Island"_qs, u"Island"_qs};
    QTest::newRow("notch") << true << QStringList{u"Notch"_qs, u"Island"_qs};
}

void tst_Menus::trayStyleOffersTheHardwaresChoice()
{
    QFETCH(bool, notch);
    QFETCH(QStringList, choices);
    CallLog log;
    FakeTray tray(log);
    tray.notch = notch;
    // The mode starts on the choice this hardware is offered, so index 0 has to be the checked one
    // at the first opening.
    tray.currentMode = notch ? TrayMode::notch : TrayMode::topCenter;
    MenuBarContent content(tray, [] {});
    QMenu *styles = submenu(Commands::opened(content.menu()), u"Tray style"_qs);
    QVERIFY(styles);
    QCOMPARE(titles(styles), choices);
    QVERIFY(styles->actions().at(0)->isChecked());

    styles->actions().at(1)->trigger();
    QCOMPARE(tray.mode(), TrayMode::floating);
    // The submenu is looked up again after the second opening, so the test does not depend on the
    // old pointer or its actions surviving it.
    QVERIFY(submenu(Commands::opened(content.menu()), u"Tray style"_qs)->actions().at(1)->isChecked());
}

void tst_Menus::displayMenuOnlyWithTwoDisplays()
{
    CallLog log;
    FakeTray tray(log);
    tray.connected = {{1, u"Built-in"_qs}};
    MenuBarContent content(tray, [] {});
    QVERIFY(!submenu(Commands::opened(content.menu()), u"Display"_qs));

    // The same MenuBarContent is kept while the list of displays grows, so the submenu has to
    // appear at the next opening and not just at construction.
    tray.connected << TrayDisplayChoice{5, u"DELL U2720Q"_qs}; // a second display is plugged in
    QMenu *displays = submenu(Commands::opened(content.menu()), u"Display"_qs);
    QVERIFY(displays);
    QCOMPARE(titles(displays), (QStringList{u"All displays"_qs, u"Built-in"_qs, u"DELL U2720Q"_qs}));
    QVERIFY(displays->actions().at(0)->isChecked());

    // "All displays" takes index 0, so index 2 is the second display, whose ID is 5. Choosing
    // index 0 later clears the preference to nullopt instead of storing an ID.
    displays->actions().at(2)->trigger();
    QCOMPARE(tray.preferredDisplayID(), std::optional<std::uint32_t>(5));
    displays = submenu(Commands::opened(content.menu()), u"Display"_qs);
    QVERIFY(displays->actions().at(2)->isChecked());
    displays->actions().at(0)->trigger();
    QCOMPARE(tray.preferredDisplayID(), std::nullopt);
}

void tst_Menus::quitItemQuits()
{
    CallLog log;
    FakeTray tray(log);
    int quits = 0;
    MenuBarContent content(tray, [&] { ++quits; });
    // The titles are read without an opening, so the constructor must already have filled the
    // menu.
    QCOMPARE(titles(content.menu()), (QStringList{u"Tray"_qs, u"Tray style"_qs, u"—"_qs, u"Quit"_qs}));
    item(content.menu(), u"Quit"_qs)->trigger();
    QCOMPARE(quits, 1);
}

void tst_Menus::reopeningMenusKeepsNothingOfTheLastOpening()
{
    CallLog log;
    FakeTray tray(log);
    // Two displays make the "Display" submenu part of what is rebuilt and counted.
    tray.connected = {{1, u"Built-in"_qs}, {5, u"DELL U2720Q"_qs}};
    MenuBarContent content(tray, [] {});
    Commands fixture;
    QMenu *view = menuOf(fixture.bar, u"&View"_qs);
    for (QMenu *menu : {content.menu(), view}) {
        Commands::opened(menu);
        // The count is taken after the first opening, since that one may add entries that were not
        // there before. findChildren searches recursively, so objects inside submenus count too.
        // One object left behind per opening would show as five extra at the end. No event loop
        // runs in between, so objects that are merely scheduled with deleteLater would still be
        // counted.
        const qsizetype objects = menu->findChildren<QObject *>().size();
        for (int opening = 0; opening < 5; ++opening)
            Commands::opened(menu);
        QCOMPARE(menu->findChildren<QObject *>().size(), objects);
    }
}

void tst_Menus::menuBarOrderAndShortcuts()
{
    Commands fixture;
    QMenu *file = menuOf(fixture.bar, u"&File"_qs);
    QMenu *view = menuOf(fixture.bar, u"&View"_qs);
    // titles() and item() dereference the menu they are given, so a missing menu has to end the
    // test here.
    QVERIFY(file && view && menuOf(fixture.bar, u"&Capture"_qs));
    // Comparing the titles first makes the lookups below safe to dereference: once this passes,
    // each entry they name exists.
    QCOMPARE(titles(file), (QStringList{u"Import Images…"_qs, u"Settings…"_qs, u"—"_qs, u"Close Window"_qs, u"Quit"_qs}));
    QCOMPARE(item(file, u"Import Images…"_qs)->shortcut(), QKeySequence(u"Ctrl+Shift+I"_qs));
    QCOMPARE(item(file, u"Settings…"_qs)->shortcut(), QKeySequence(u"Ctrl+,"_qs));
    QCOMPARE(item(file, u"Close Window"_qs)->shortcut(), QKeySequence(u"Ctrl+W"_qs));
    QCOMPARE(item(file, u"Quit"_qs)->shortcut(), QKeySequence(u"Ctrl+Q"_qs));
    QCOMPARE(titles(view), (QStringList{u"Go to Folder…"_qs, u"—"_qs, u"Color Theme"_qs, u"Native Appearance"_qs}));
    QCOMPARE(item(view, u"Go to Folder…"_qs)->shortcut(), QKeySequence(u"Ctrl+K"_qs));
    // The comparison is exact and ordered, so a theme that is added, renamed or moved has to be
    // changed here as well.
    QCOMPARE(titles(submenu(view, u"Color Theme"_qs)),
             (QStringList{u"Native"_qs, u"Paper"_qs, u"Clay"_qs, u"Matcha"_qs, u"Lavender"_qs, u"Fjord"_qs,
                          u"Espresso"_qs, u"Plum"_qs, u"Midnight"_qs, u"Graphite"_qs, u"Ember"_qs, u"Tide"_qs}));
    QCOMPARE(titles(submenu(view, u"Native Appearance"_qs)), (QStringList{u"System"_qs, u"Light"_qs, u"Dark"_qs}));
}

void tst_Menus::nativeAppearanceOnlyUnderTheNativeTheme()
{
    Commands fixture;
    // The preference is set while its submenu is about to become unusable; it has to survive the
    // other theme and show again further down.
    fixture.appearance.setPreference(AppearancePreference::dark);
    fixture.appearance.setTheme(AppTheme::midnight);
    QMenu *view = Commands::opened(menuOf(fixture.bar, u"&View"_qs));
    // Under another theme the submenu stays in the menu and is merely disabled, so the lookup
    // still returns it.
    QVERIFY(!submenu(view, u"Native Appearance"_qs)->isEnabled());
    QVERIFY(item(submenu(view, u"Color Theme"_qs), u"Midnight"_qs)->isChecked());

    item(submenu(view, u"Color Theme"_qs), u"Native"_qs)->trigger();
    QCOMPARE(fixture.appearance.theme(), AppTheme::native);
    // The trigger changed the theme, and the submenu's enabled state and check mark are read after
    // a fresh opening.
    Commands::opened(view);
    QMenu *appearance = submenu(view, u"Native Appearance"_qs);
    QVERIFY(appearance->isEnabled());
    QVERIFY(item(appearance, u"Dark"_qs)->isChecked()); // the stored preference shows

    item(appearance, u"Light"_qs)->trigger();
    QCOMPARE(fixture.appearance.preference(), AppearancePreference::light);
}

void tst_Menus::captureItemsOnlyWhileIdle()
{
    Commands fixture;
    QMenu *capture = menuOf(fixture.bar, u"&Capture"_qs);
    // This also proves that the menu has entries; the loops below would pass without checking
    // anything on an empty one.
    QCOMPARE(titles(capture), (QStringList{u"Capture Screen"_qs, u"Capture Window"_qs}));
    // Nothing but the fake's flag changes, so the entries have to take their state from it when
    // the menu opens.
    fixture.capture.capturing = true;
    for (const QAction *action : Commands::opened(capture)->actions())
        QVERIFY(!action->isEnabled());
    fixture.capture.capturing = false;
    for (const QAction *action : Commands::opened(capture)->actions())
        QVERIFY(action->isEnabled());
}

void tst_Menus::goToFolderToggles()
{
    Commands fixture;
    int toggles = 0;
    QMenu *view = menuOf(fixture.bar, u"&View"_qs);
    item(view, u"Go to Folder…"_qs)->trigger(); // nothing installed yet: nothing happens
    QObject::connect(&fixture.router, &AppRouter::folderFinderToggleRequested, &fixture.router, [&] { ++toggles; });
    item(view, u"Go to Folder…"_qs)->trigger();
    // A count of 1 also shows that the first trigger, made before the connection, is not delivered
    // late.
    QCOMPARE(toggles, 1);
}

void tst_Menus::settingsNeedsAWindowToOpen()
{
    Commands fixture;
    QMenu *file = menuOf(fixture.bar, u"&File"_qs);
    QVERIFY(!item(Commands::opened(file), u"Settings…"_qs)->isEnabled());
    int opened = 0;
    // Assigning this callback is what enables the entry, and the change is visible from the next
    // opening on.
    fixture.commands.openSettings = [&] { ++opened; };
    QVERIFY(item(Commands::opened(file), u"Settings…"_qs)->isEnabled());
    item(file, u"Settings…"_qs)->trigger();
    QCOMPARE(opened, 1);
}

void tst_Menus::cancelledImportImportsNothing()
{
    Commands fixture;
    OpenPanelRequest asked;
    // An empty list is how the panel reports that it was cancelled.
    FileDialogs::runOpenPanel = [&](const OpenPanelRequest &request) {
        asked = request;
        return QStringList();
    };
    // The spy is set up before the trigger so that it sees each change; cancelling must not
    // present an error.
    QSignalSpy errors(&fixture.library, &LibraryModel::presentedErrorChanged);
    item(menuOf(fixture.bar, u"&File"_qs), u"Import Images…"_qs)->trigger();
    QCOMPARE(asked, (OpenPanelRequest{u"Import Images"_qs, u"Import"_qs, std::nullopt, true}));
    QVERIFY(fixture.library.records().isEmpty());
    QCOMPARE(errors.count(), 0);
}

void tst_Menus::importAddsTheChosenImages()
{
    Commands fixture;
    // The source lies beside the "Library" folder, not in it, so the record can only come from an
    // import.
    const QString source = fixture.dir.filePath(u"shot.png"_qs);
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QVERIFY(image.save(source));
    FileDialogs::runOpenPanel = [&](const OpenPanelRequest &) { return QStringList{source}; };
    item(menuOf(fixture.bar, u"&File"_qs), u"Import Images…"_qs)->trigger();
    // The copy is made off the GUI thread.
    QTRY_COMPARE(fixture.library.inboxRecords().size(), 1);
}

void tst_Menus::confirmTrashWording_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("savedFiles");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("informative");
    const QString libraryCopy =
        u"Glimpsehold’s copy goes to the Trash, and you can undo for a few seconds. Files you imported from elsewhere aren’t affected."_qs;
    const QString savedPNG =
        u"The saved PNG and Glimpsehold’s copy go to the Trash, and you can undo for a few seconds. (File manager sync is on in Settings.)"_qs;
    // The count picks the question and savedFiles the explanation: 1 gives the singular wording
    // without a number, 3 puts the number in, and 2 saved files bring in the text about the saved
    // PNG.
    QTest::newRow("one, library copy") << 1 << 0 << u"Move this screenshot to the Trash?"_qs << libraryCopy;
    QTest::newRow("three, two saved") << 3 << 2 << u"Move 3 screenshots to the Trash?"_qs << savedPNG;
}

void tst_Menus::confirmTrashWording()
{
    QFETCH(int, count);
    QFETCH(int, savedFiles);
    QFETCH(QString, message);
    QFETCH(QString, informative);
    // The answer is the index of the pressed button: 0 is "Move to Trash" and 1 is "Cancel". -1
    // matches neither button and has to count as a refusal. The request is declared anew in each
    // round, so a leftover from the round before cannot satisfy the comparison.
    for (const int answer : {0, 1, -1}) {
        AlertRequest asked;
        FileDialogs::runAlert = [&](const AlertRequest &request) {
            asked = request;
            return answer;
        };
        QCOMPARE(FileActions::confirmTrash(count, savedFiles), answer == 0); // only "Move to Trash" goes ahead
        QCOMPARE(asked, (AlertRequest{message, informative, {u"Move to Trash"_qs, u"Cancel"_qs}}));
    }
}

void tst_Menus::locateOpensInAFolderOnlyWhenItExists()
{
    QTemporaryDir dir;
    OpenPanelRequest asked;
    // The hook reads this by reference. It is empty for the first call, which stands for
    // cancelling, and is filled before the second.
    QStringList answer;
    FileDialogs::runOpenPanel = [&](const OpenPanelRequest &request) {
        asked = request;
        return answer;
    };
    QCOMPARE(FileActions::chooseImage(dir.path()), std::nullopt); // cancelled
    QCOMPARE(asked, (OpenPanelRequest{u"Locate Screenshot"_qs, u"Choose"_qs, dir.path(), false}));

    // "found.png" is never written: the chosen path has to come back as it is. The folder "gone"
    // does not exist either, so the request must name no folder at all instead of passing on a
    // dead path.
    answer = {dir.filePath(u"found.png"_qs)};
    QCOMPARE(FileActions::chooseImage(dir.filePath(u"gone"_qs)), std::optional(answer.first()));
    QCOMPARE(asked.folder, std::nullopt);
}

void tst_Menus::imageDialogsOpenOnOneFilterOfEveryImageType_data()
{
    QTest::addColumn<bool>("importing");
    QTest::addColumn<QString>("prompt");
    QTest::newRow("Import Images") << true << u"Import"_qs;
    QTest::newRow("Locate Screenshot") << false << u"Choose"_qs;
}

void tst_Menus::imageDialogsOpenOnOneFilterOfEveryImageType()
{
    QFETCH(bool, importing);
    QFETCH(QString, prompt);
    QTemporaryDir dir;
    QImage(4, 3, QImage::Format_RGB32).save(dir.filePath(u"shot.png"_qs));
    QStringList filters;
    QString selectedFilter;
    QString acceptLabel;
    // The real dialog: looked at once it runs, then cancelled.
    QTimer::singleShot(0, this, [&] {
        // The zero timer fires once the blocking call below runs its own event loop, and by then
        // the dialog is the active modal widget.
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        filters = dialog->nameFilters();
        selectedFilter = dialog->selectedNameFilter();
        const auto *buttons = dialog->findChild<QDialogButtonBox *>();
        // Without a button box the label stays empty, so the last comparison fails instead of a
        // null pointer being read.
        acceptLabel = buttons ? buttons->button(QDialogButtonBox::Open)->text() : QString();
        // Rejecting ends the dialog's event loop, which lets the blocking call return with nothing
        // chosen.
        dialog->reject();
    });
    if (importing)
        QVERIFY(ImportPanel::chooseImages().isEmpty());
    else
        QCOMPARE(FileActions::chooseImage(dir.path()), std::nullopt);

    QCOMPARE(filters.size(), 1);
    QCOMPARE(selectedFilter, filters.value(0));
    QVERIFY2(selectedFilter.startsWith(u"Images ("_qs), qPrintable(selectedFilter));
    // Each pattern is looked for on its own, so their order and any further image types do not
    // matter.
    for (const QString &pattern : {u"*.png"_qs, u"*.jpg"_qs, u"*.jpeg"_qs, u"*.bmp"_qs, u"*.gif"_qs})
        QVERIFY2(selectedFilter.contains(pattern), qPrintable(selectedFilter));
    QCOMPARE(acceptLabel, prompt);
}

// The moc output is included below because tst_Menus is a Q_OBJECT class defined in a .cpp file.
GLIMPSEHOLD_TEST_MAIN(tst_Menus)
#include "tst_menus.moc"
