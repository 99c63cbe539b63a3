/*
 * Checks the folder finder from its plain calculations up to the list model that shows its rows.
 * FolderFinderListing turns saved folders, recent paths and a query into a title and ordered rows;
 * keys, placement and row animation are functions tested on their own. FolderFinderModel holds the
 * query and selection, and FolderFinderListModel follows it together with the library. The last
 * two tests run that whole chain on a temporary library with real image files.
 */
#include "SavedFolders.h"
#include "TestMain.h"

#include "services/folderfinder/FolderFinderKeys.h"
#include "services/folderfinder/FolderFinderListModel.h"
#include "services/folderfinder/FolderFinderListing.h"
#include "services/folderfinder/FolderFinderModel.h"
#include "services/folderfinder/FolderFinderPlacement.h"
#include "services/folderfinder/FolderFinderStyle.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace glimpsehold;
using namespace glimpsehold::test;
using Action = FolderFinderKeys::Action;

// Lets keys_data() carry the enum through QVariant. The macro specializes a Qt template, so it has
// to stand outside any namespace.
Q_DECLARE_METATYPE(Action)

namespace {

// The records are blank: a listing made from such groups can depend on the path and on the number
// of records only.
SavedFolderGroup group(const QString &path, int count = 1)
{
    SavedFolderGroup folder;
    folder.folderPath = path;
    for (int n = 0; n < count; ++n)
        folder.records.append(ScreenshotRecord{});
    return folder;
}

QStringList paths(const QList<FolderSearch::Entry> &entries)
{
    QStringList list;
    for (const FolderSearch::Entry &entry : entries)
        list << entry.path;
    return list;
}

// Reads one role of the folder rows and leaves out rows of another kind, such as the title, so
// expected lists hold folders only.
QStringList folderRows(const FolderFinderListModel &rows, int role = FolderFinderListModel::PathRole)
{
    QStringList list;
    for (int row = 0; row < rows.rowCount(); ++row) {
        const QModelIndex index = rows.index(row);
        if (index.data(FolderFinderListModel::KindRole).value<FolderFinderListModel::Kind>() ==
            FolderFinderListModel::Kind::folder)
            list << index.data(role).toString();
    }
    return list;
}

} // namespace

class tst_FolderFinder : public QObject {
    Q_OBJECT
private slots:
    void listing_data();
    void listing();
    void queryOfBlanksCountsAsEmpty_data();
    void queryOfBlanksCountsAsEmpty();
    void linesUnderTheField();
    void keys_data();
    void keys();
    void arrowsStopAtTheEnds_data();
    void arrowsStopAtTheEnds();
    void placement_data();
    void placement();
    void rowsCascadeIn();
    void modelTellsOnlyChanges();
    void rowsFollowQuerySelectionAndLibrary();
    void rowsShowTheFolder();
};

// With an empty query the rows are the recent folders that still hold screenshots, or all folders
// if none of them do. A query replaces both lists with ranked matches and removes the title.
void tst_FolderFinder::listing_data()
{
    QTest::addColumn<QList<SavedFolderGroup>>("groups");
    QTest::addColumn<QStringList>("recent");
    QTest::addColumn<QString>("query");
    QTest::addColumn<std::optional<QString>>("title");
    QTest::addColumn<QStringList>("rows");

    // The parents differ so that the order shows what is compared: "Folder 2" under /q comes
    // before "Folder 10" under /p, which neither full paths nor plain character order would give.
    const QList<SavedFolderGroup> folders{group(u"/p/Folder 10"_qs), group(u"/p/Screenshots 2024"_qs),
                                          group(u"/q/Folder 2"_qs), group(u"/p/Work"_qs)};
    QTest::newRow("no saved folders") << QList<SavedFolderGroup>{} << QStringList{} << QString()
                                      << std::optional(u"All Folders"_qs) << QStringList{};
    QTest::newRow("no recent: every folder by name, numbers by value")
        << folders << QStringList{} << QString() << std::optional(u"All Folders"_qs)
        << QStringList{u"/q/Folder 2"_qs, u"/p/Folder 10"_qs, u"/p/Screenshots 2024"_qs, u"/p/Work"_qs};
    QTest::newRow("recent that no longer hold screenshots count as none")
        << folders << QStringList{u"/gone"_qs} << QString() << std::optional(u"All Folders"_qs)
        << QStringList{u"/q/Folder 2"_qs, u"/p/Folder 10"_qs, u"/p/Screenshots 2024"_qs, u"/p/Work"_qs};
    QTest::newRow("recent first, in their order, stale ones skipped")
        << folders << QStringList{u"/p/Work"_qs, u"/gone"_qs, u"/q/Folder 2"_qs} << QString()
        << std::optional(u"Recent"_qs) << QStringList{u"/p/Work"_qs, u"/q/Folder 2"_qs};
    // All seven folders exist and all are recent, so only the limit of five can shorten the list.
    QStringList many;
    QList<SavedFolderGroup> manyGroups;
    for (int n = 1; n <= 7; ++n) {
        many << u"/r/%1"_qs.arg(n);
        manyGroups << group(many.last());
    }
    QTest::newRow("at most five recent") << manyGroups << many << QString() << std::optional(u"Recent"_qs)
                                         << many.first(5);
    QTest::newRow("spaces only list like an empty query")
        << folders << QStringList{u"/p/Work"_qs} << u" \t "_qs << std::optional(u"Recent"_qs)
        << QStringList{u"/p/Work"_qs};
    // Only /p/Work is recent, yet both Folder entries are found, so a query searches beyond the
    // recent list.
    QTest::newRow("a query ranks every folder, recent or not, under no title")
        << folders << QStringList{u"/p/Work"_qs} << u"fold"_qs << std::optional<QString>()
        << QStringList{u"/q/Folder 2"_qs, u"/p/Folder 10"_qs};
    // No match gives no title, unlike the empty library above, which keeps "All Folders" over no
    // rows.
    QTest::newRow("a query that matches nothing") << folders << QStringList{} << u"zzz"_qs
                                                  << std::optional<QString>() << QStringList{};
}

void tst_FolderFinder::listing()
{
    QFETCH(QList<SavedFolderGroup>, groups);
    QFETCH(QStringList, recent);
    QFETCH(QString, query);
    QFETCH(std::optional<QString>, title);
    QFETCH(QStringList, rows);

    const FolderFinderListing listing = FolderFinderListing::make(groups, recent, query);
    QCOMPARE(listing.title, title);
    QCOMPARE(paths(listing.rows), rows);
    QCOMPARE(listing.paths(), rows);
    // An index outside the rows gives no path instead of failing: before the first, just past the
    // last, or 0 in an empty list.
    QCOMPARE(listing.pathAt(0), rows.isEmpty() ? std::nullopt : std::optional(rows.first()));
    QCOMPARE(listing.pathAt(int(rows.size())), std::nullopt);
    QCOMPARE(listing.pathAt(-1), std::nullopt);
}

// Blank means horizontal space, including tabs and the no-break space; a line break counts as
// something typed.
void tst_FolderFinder::queryOfBlanksCountsAsEmpty_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("empty");
    QTest::newRow("nothing") << QString() << true;
    QTest::newRow("spaces and tabs") << u"  \t "_qs << true;
    QTest::newRow("no-break space") << u"\u00A0"_qs << true;
    QTest::newRow("a line break is typed text") << u"\n"_qs << false;
    QTest::newRow("a letter among spaces") << u"  a "_qs << false;
}

void tst_FolderFinder::queryOfBlanksCountsAsEmpty()
{
    QFETCH(QString, query);
    QFETCH(bool, empty);
    QCOMPARE(FolderFinderListing::isQueryEmpty(query), empty);
}

void tst_FolderFinder::linesUnderTheField()
{
    // The flag tells whether folders exist at all. If so, the query is quoted with its blanks
    // intact; if not, the hint about saving replaces it, whatever was typed.
    QCOMPARE(FolderFinderListing::noRowsText(u" shot  "_qs, true), u"No folders match “ shot  ”"_qs);
    QCOMPARE(FolderFinderListing::noRowsText(u"shot"_qs, false),
             u"Save a screenshot to a folder and it will appear here."_qs);
    QCOMPARE(FolderFinderListing::folderCountText(1), u"1 folder"_qs);
    QCOMPARE(FolderFinderListing::folderCountText(3), u"3 folders"_qs);
    // Large numbers are written without a thousands separator.
    QCOMPARE(FolderFinderListing::folderCountText(12345), u"12345 folders"_qs);

    // Nothing saved: only the field; typing still shows the list area with its line.
    const FolderFinderListing none = FolderFinderListing::make({}, {}, QString());
    QVERIFY(!none.showsList(QString()));
    QVERIFY(!none.showsList(u"  "_qs));
    QVERIFY(FolderFinderListing::make({}, {}, u"x"_qs).showsList(u"x"_qs));
    // An empty result takes 52 for its single line, without the 12 that is added around rows.
    QCOMPARE(FolderFinderListing::make({}, {}, u"x"_qs).listAreaHeight(), 52);

    // Past six rows the list area keeps six rows' height and scrolls.
    QList<SavedFolderGroup> seven;
    for (int n = 1; n <= 7; ++n)
        seven << group(u"/r/Folder %1"_qs.arg(n));
    // Six rows of 52 make 312, plus 12 around them and 24 for the title: 348. The query in the
    // next check removes the title, leaving 324, and the last one leaves a single row of 52 + 12.
    QCOMPARE(FolderFinderListing::make(seven, {}, QString()).listAreaHeight(), 348);
    QCOMPARE(FolderFinderListing::make(seven, {}, u"folder"_qs).listAreaHeight(), 324);
    QCOMPARE(FolderFinderListing::make(seven, {}, u"folder 3"_qs).listAreaHeight(), 52 + 12);
}

// Return and keypad Enter choose, and Control turns Return into reveal, with Shift making no
// difference. Ctrl+K is stricter: an added Shift leaves the key to the text field, as Action::none
// does for any key the finder does not take.
void tst_FolderFinder::keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<Action>("action");
    QTest::newRow("Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers() << Action::choose;
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier) << Action::choose;
    QTest::newRow("Shift+Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ShiftModifier) << Action::choose;
    QTest::newRow("Ctrl+Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ControlModifier) << Action::reveal;
    QTest::newRow("Ctrl+Shift+Return") << int(Qt::Key_Return) << (Qt::ControlModifier | Qt::ShiftModifier)
                                       << Action::reveal;
    QTest::newRow("Up") << int(Qt::Key_Up) << Qt::KeyboardModifiers() << Action::moveUp;
    QTest::newRow("Down") << int(Qt::Key_Down) << Qt::KeyboardModifiers() << Action::moveDown;
    QTest::newRow("Esc") << int(Qt::Key_Escape) << Qt::KeyboardModifiers() << Action::cancel;
    QTest::newRow("Ctrl+K") << int(Qt::Key_K) << Qt::KeyboardModifiers(Qt::ControlModifier) << Action::toggle;
    QTest::newRow("Ctrl+Shift+K is the field's") << int(Qt::Key_K) << (Qt::ControlModifier | Qt::ShiftModifier)
                                                  << Action::none;
    QTest::newRow("K is typed") << int(Qt::Key_K) << Qt::KeyboardModifiers() << Action::none;
    QTest::newRow("Left moves the cursor") << int(Qt::Key_Left) << Qt::KeyboardModifiers() << Action::none;
}

void tst_FolderFinder::keys()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(Action, action);
    QCOMPARE(FolderFinderKeys::action(key, modifiers), action);
}

// The step is added first and the sum is then held between 0 and the last row. A stale selection
// of 7 gives 8 and comes back to 2 among three rows; with no rows the result is 0, not −1.
void tst_FolderFinder::arrowsStopAtTheEnds_data()
{
    QTest::addColumn<int>("selection");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("moved");
    QTest::newRow("down") << 0 << 1 << 3 << 1;
    QTest::newRow("down on the last row stays") << 2 << 1 << 3 << 2;
    QTest::newRow("up on the first row stays") << 0 << -1 << 3 << 0;
    QTest::newRow("up") << 2 << -1 << 3 << 1;
    QTest::newRow("nothing listed") << 0 << 1 << 0 << 0;
    QTest::newRow("a selection past fewer rows comes back to the last") << 7 << 1 << 3 << 2;
}

void tst_FolderFinder::arrowsStopAtTheEnds()
{
    QFETCH(int, selection);
    QFETCH(int, step);
    QFETCH(int, rows);
    QFETCH(int, moved);
    QCOMPARE(FolderFinderKeys::moved(selection, step, rows), moved);
}

// The panel is 660 × 498, and its card begins 30 px below the panel's top. In the first row x is
// 700 − 330 = 370, from the window's centre, and y is 100 + 70 − 30 = 140.
void tst_FolderFinder::placement_data()
{
    QTest::addColumn<std::optional<QRect>>("window");
    QTest::addColumn<QRect>("visible");
    QTest::addColumn<QPoint>("origin");

    const QRect screen(0, 25, 1920, 1055); // under a 25 px top panel
    QTest::newRow("card 70 px under the window's top, centred on it")
        << std::optional(QRect(100, 100, 1200, 800)) << screen << QPoint(370, 140);
    // 22 % of 1055 is about 232; from the top at 25 that puts the card at 257 and the panel at
    // 227.
    QTest::newRow("no window: 22 % down the visible area, centred")
        << std::optional<QRect>() << screen << QPoint(630, 227);
    // Centring on the window would give x 100 − 330 = −230, so the panel is held at the left edge
    // of the visible area.
    QTest::newRow("a window partly off the left edge") << std::optional(QRect(-500, 100, 1200, 800)) << screen
                                                       << QPoint(0, 140);
    // The window's top would ask for y 940, but the panel must end at the bottom of the visible
    // area, so its top moves up to 582.
    QTest::newRow("a window low on the screen") << std::optional(QRect(100, 900, 1200, 800)) << screen
                                                << QPoint(370, 25 + 1055 - 498);
    QTest::newRow("a window above the visible area") << std::optional(QRect(100, -300, 1200, 800)) << screen
                                                     << QPoint(370, 25);
    // Both limits cannot hold here, and the axes differ in which one wins: the right edge decides
    // x, so the panel starts at −160, while the top edge decides y.
    QTest::newRow("a screen smaller than the panel keeps its top and right edges")
        << std::optional<QRect>() << QRect(0, 0, 500, 400) << QPoint(500 - 660, 0);
}

void tst_FolderFinder::placement()
{
    QFETCH(std::optional<QRect>, window);
    QFETCH(QRect, visible);
    QFETCH(QPoint, origin);
    QCOMPARE(FolderFinderPlacement::origin(window, visible), origin);
}

void tst_FolderFinder::rowsCascadeIn()
{
    using namespace std::chrono_literals;
    // The last argument tells showing from hiding; this shorthand fixes it to showing.
    const auto progress = [](int row, Duration elapsed) { return FolderFinderStyle::rowProgress(row, elapsed, true); };
    QCOMPARE(progress(0, 0ms), 0.0);
    QCOMPARE(progress(1, 28ms), 0.0); // each row starts 28 ms after the one above
    QVERIFY(progress(0, 28ms) > 0);
    // Row 8 waits 8 × 28 = 224 ms. That is the longest delay, so a long list does not keep its
    // lower rows waiting.
    QCOMPARE(progress(8, 224ms), 0.0);
    QCOMPARE(progress(20, 224ms), 0.0); // from the ninth row on they start together
    QVERIFY(progress(20, 300ms) > 0);
    QCOMPARE(progress(20, 300ms), progress(8, 300ms));
    QCOMPARE(progress(3, 5s), 1.0);
    // When hiding, progress falls from 1 to 0 as time passes, so a finished run reads 0 and a
    // fresh one 1.
    QCOMPARE(FolderFinderStyle::rowProgress(3, 5s, false), 0.0); // hiding runs the same way back
    QCOMPARE(FolderFinderStyle::rowProgress(3, 0ms, false), 1.0);
}

// Setting a value that is already there must emit nothing, since views react to each signal. The
// spies are created before the first change so that none is missed.
void tst_FolderFinder::modelTellsOnlyChanges()
{
    FolderFinderModel model;
    QSignalSpy queries(&model, &FolderFinderModel::queryChanged);
    QSignalSpy selections(&model, &FolderFinderModel::selectionChanged);
    QSignalSpy focus(&model, &FolderFinderModel::focusRequestChanged);

    model.setSelection(2);
    model.setSelection(2);
    QCOMPARE(selections.count(), 1);
    model.setQuery(u"sh"_qs);
    QCOMPARE(model.selection(), 0); // typing goes back to the first row
    model.setQuery(u"sh"_qs);
    QCOMPARE(queries.count(), 1);
    // The second selection signal comes from the new query, which moved the selection from 2 back
    // to 0; repeating the query adds none.
    QCOMPARE(selections.count(), 2);

    model.setIsShown(true);
    model.requestFocus();
    model.setSelection(1);
    // Clears query and selection only: the finder stays shown, and the focus request keeps its
    // count without signalling again.
    model.reset();
    QCOMPARE(model.query(), QString());
    QCOMPARE(model.selection(), 0);
    QVERIFY(model.isShown());
    QCOMPARE(model.focusRequest(), 1);
    QCOMPARE(focus.count(), 1);
}

void tst_FolderFinder::rowsFollowQuerySelectionAndLibrary()
{
    // Three screenshots in two folders: naming Work twice puts two into it, and it is the only
    // recent folder.
    SavedFolders fixture({u"Screenshots 2024"_qs, u"Work"_qs, u"Work"_qs}, {u"Work"_qs});
    const QString shots = fixture.folder(u"Screenshots 2024"_qs);
    const QString work = fixture.folder(u"Work"_qs);
    FolderFinderModel finder;
    FolderFinderListModel rows(*fixture.model, finder, QString());
    // Stays attached for the whole test and checks the model's consistency as its signals arrive,
    // reporting a breach as a test failure.
    QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::QtTest);

    // The title comes first and is no row of the listing.
    QCOMPARE(rows.rowCount(), 2);
    QCOMPARE(rows.index(0).data().toString(), u"RECENT"_qs);
    QVERIFY(!rows.flags(rows.index(0)).testFlag(Qt::ItemIsSelectable));
    // The title shifts the indexes: model row 1 is listing row 0. Code that maps a click or a
    // selection has to go through listingRow().
    QCOMPARE(rows.listingRow(rows.index(0)), std::nullopt);
    QCOMPARE(rows.listingRow(rows.index(1)), 0);
    QCOMPARE(folderRows(rows), QStringList{work});
    // Counts the folders in the library, not the ones listed: Screenshots 2024 is included
    // although only Work is shown.
    QCOMPARE(rows.savedFolderCount(), 2);

    // A query takes the title away, so from here on model rows and listing rows have the same
    // numbers.
    finder.setQuery(u"shot 24"_qs);
    QCOMPARE(rows.listing().title, std::nullopt);
    QCOMPARE(folderRows(rows), QStringList{shots});
    // "shot" inside Screenshots and the last two digits of 2024.
    QCOMPARE(rows.index(0).data(FolderFinderListModel::MatchRangesRole).value<QList<TextRange>>(),
             (QList<TextRange>{{6, 4}, {14, 2}}));

    finder.setQuery(QString());
    finder.setQuery(u"o"_qs); // both folders, by score then name
    QCOMPARE(folderRows(rows), (QStringList{shots, work}));
    // Created after the query is set, so it counts only what the selection change causes.
    QSignalSpy changes(&rows, &QAbstractItemModel::dataChanged);
    finder.setSelection(1);
    QVERIFY(!rows.index(0).data(FolderFinderListModel::SelectedRole).toBool());
    QVERIFY(rows.index(1).data(FolderFinderListModel::SelectedRole).toBool());
    QCOMPARE(changes.count(), 2); // the row left and the row reached

    // Typing another letter that keeps the same rows only moves the highlights.
    QSignalSpy resets(&rows, &QAbstractItemModel::modelReset);
    // Screenshots 2024 drops out of the rows, which the model announces with a reset. The next
    // letter keeps the same single row, so the count stays at 1 and a view would keep its state.
    finder.setQuery(u"wor"_qs);
    QCOMPARE(resets.count(), 1);
    QCOMPARE(folderRows(rows), QStringList{work});
    finder.setQuery(u"work"_qs);
    QCOMPARE(resets.count(), 1);
    QCOMPARE(rows.index(0).data(FolderFinderListModel::MatchRangesRole).value<QList<TextRange>>(),
             (QList<TextRange>{{0, 4}}));
}

void tst_FolderFinder::rowsShowTheFolder()
{
    // Four saves in one folder exceed the three thumbnails a row offers, while the count still has
    // to say 4.
    SavedFolders fixture({u"Work"_qs, u"Work"_qs, u"Work"_qs, u"Work"_qs}, {});
    FolderFinderModel finder;
    // The last argument acts as the home folder: paths below it are shown with "~" in its place.
    FolderFinderListModel rows(*fixture.model, finder, fixture.library.dir.path());

    QCOMPARE(rows.rowCount(), 2);
    // A plain model index is good only until the rows change; nothing here changes them, so it can
    // be reused for the checks below.
    const QModelIndex row = rows.index(1);
    QCOMPARE(row.data().toString(), u"Work"_qs);
    QCOMPARE(row.data(FolderFinderListModel::ShownPathRole).toString(), u"~/Work"_qs);
    QCOMPARE(row.data(FolderFinderListModel::CountRole).value<qsizetype>(), 4);
    // The three newest saves, newest first.
    const QStringList images = row.data(FolderFinderListModel::ThumbnailPathsRole).toStringList();
    QCOMPARE(images.size(), 3);
    const QList<SavedFolderGroup> groups = fixture.model->savedGroups();
    // Thumbnails come from the library's own originals, not from the files saved in the folder.
    QCOMPARE(images.first(), fixture.model->originalURL(groups.first().records.first()));
}

GLIMPSEHOLD_TEST_GUILESS_MAIN(tst_FolderFinder)
#include "tst_folderfinder.moc"
