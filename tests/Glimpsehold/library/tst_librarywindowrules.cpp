/*
 * Checks the rules behind the library window's layout and wording by calling static functions with
 * plain numbers, enums and strings, and comparing what comes back. Table-driven cases take their
 * rows from a data function of the same name, while the others state their inputs inline. The
 * expected values form the contract: exact English texts, pixel positions, fallbacks for odd
 * stored settings, and the order in which Tab visits the window. No state passes from one case to
 * another, so they can run alone or in any order.
 */
#include "library/LibraryBody.h"
#include "library/LibraryWindowRules.h"
#include "library/ShellIconButton.h"
#include "library/StatusBarTexts.h"
#include "shared/AlertSize.h"

#include "TestMain.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace glimpsehold;
using Reason = LibraryModel::RemovalReason;

// Lets the enum travel inside a QVariant, which is how QTest carries a row's value from addColumn
// to QFETCH.
Q_DECLARE_METATYPE(LibraryWindowRules::BannerButtons)

class tst_LibraryWindowRules : public QObject {
    Q_OBJECT
private slots:
    void inspectorShowsOnlyWhenWantedAndTheSelectionExists();
    // QTest pairs a table with its test by the _data suffix and runs the test once per row, so the
    // two names must change together.
    void shownInspectorWidth_data();
    void shownInspectorWidth();
    void fileLayout_data();
    void fileLayout();
    void sectionsByRawValue();
    void shortcutHintsUseTheDesktopsWords();
    void badge_data();
    void badge();
    void statusTexts();
    void captureButtonNamesTheShortcutOnlyWhileItIsHeld();
    void themeMenuTitle_data();
    void themeMenuTitle();
    void undoChip_data();
    void undoChip();
    void pressedFillDoublesTheHoverOpacity();
    void bodyFramesSlideTheInspectorInFromTheTrailingEdge();
    void bannerButtonsMoveUnderTheTextsWhenNarrow_data();
    void bannerButtonsMoveUnderTheTextsWhenNarrow();
    void tabGoesPartByPartInReadingOrder();
    void alertsAreWideEnoughForTheirTitleAndWords();
};

// Both conditions are needed: the wish to see the inspector comes first, the existence of the
// selection second. All four combinations are covered.
void tst_LibraryWindowRules::inspectorShowsOnlyWhenWantedAndTheSelectionExists()
{
    QVERIFY(LibraryWindowRules::isInspectorShown(true, true));
    QVERIFY(!LibraryWindowRules::isInspectorShown(true, false));
    QVERIFY(!LibraryWindowRules::isInspectorShown(false, true));
    QVERIFY(!LibraryWindowRules::isInspectorShown(false, false));
}

// A stored width passes unchanged from 240 to 480, both included. Finite values outside go to the
// nearer bound, and values that aren't finite become 300.
void tst_LibraryWindowRules::shownInspectorWidth_data()
{
    QTest::addColumn<double>("stored");
    QTest::addColumn<double>("shown");
    QTest::newRow("default") << 300.0 << 300.0;
    QTest::newRow("both bounds") << 240.0 << 240.0;
    QTest::newRow("upper bound") << 480.0 << 480.0;
    QTest::newRow("fraction kept") << 312.5 << 312.5;
    // a hand edit shows at the nearest bound
    QTest::newRow("100") << 100.0 << 240.0;
    QTest::newRow("1000") << 1000.0 << 480.0;
    QTest::newRow("negative") << -40.0 << 240.0;
    // Still a finite number, so it is held at the upper bound; infinity below takes the default
    // instead.
    QTest::newRow("huge") << 1e300 << 480.0;
    // no number at all: the default
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << 300.0;
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << 300.0;
    QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity() << 300.0;
}

void tst_LibraryWindowRules::shownInspectorWidth()
{
    QFETCH(double, stored);
    QFETCH(double, shown);
    QCOMPARE(LibraryWindowRules::shownInspectorWidth(stored), shown);
}

void tst_LibraryWindowRules::fileLayout_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<FileLayout>("layout");
    QTest::newRow("list") << u"list"_qs << FileLayout::list;
    QTest::newRow("cards") << u"cards"_qs << FileLayout::cards;
    QTest::newRow("unknown") << u"grid"_qs << FileLayout::cards;
    // Matching is case-sensitive, so "List" counts as unknown and falls back to cards.
    QTest::newRow("other case") << u"List"_qs << FileLayout::cards;
    QTest::newRow("empty") << QString() << FileLayout::cards;
}

void tst_LibraryWindowRules::fileLayout()
{
    QFETCH(QString, stored);
    QFETCH(FileLayout, layout);
    QCOMPARE(LibraryWindowRules::fileLayout(stored), layout);
    // The written form must read back as the same layout. The "list" row is the strict one here,
    // because an unknown spelling reads back as cards anyway.
    QCOMPARE(LibraryWindowRules::fileLayout(LibraryWindowRules::rawValue(layout)), layout);
}

void tst_LibraryWindowRules::sectionsByRawValue()
{
    // The order of the cases is part of the check. The extra parentheses keep the macro from
    // splitting the braced list at its comma.
    QCOMPARE(allCases<LibrarySection>(), (QList{LibrarySection::inbox, LibrarySection::saved}));
    QCOMPARE(fromRaw<LibrarySection>(u"inbox"), LibrarySection::inbox);
    QCOMPARE(fromRaw<LibrarySection>(u"saved"), LibrarySection::saved);
    // Raw values match exactly, and an unknown one gives no section at all, unlike the file
    // layout, which has a fallback.
    QCOMPARE(fromRaw<LibrarySection>(u"Inbox"), std::nullopt);
    QCOMPARE(fromRaw<LibrarySection>(u""), std::nullopt);
    QCOMPARE(LibraryWindowRules::navigationTitle(LibrarySection::inbox), u"Inbox"_qs);
    QCOMPARE(LibraryWindowRules::navigationTitle(LibrarySection::saved), u"Saved"_qs);
}

void tst_LibraryWindowRules::shortcutHintsUseTheDesktopsWords()
{
    // The text names what a click will do next, so the on state offers to turn the inspector off.
    QCOMPARE(LibraryWindowRules::inspectorToggleHelp(true), u"Turn Off Inspector (Ctrl+B)"_qs);
    QCOMPARE(LibraryWindowRules::inspectorToggleHelp(false), u"Show Inspector When Selecting (Ctrl+B)"_qs);
    QCOMPARE(LibraryWindowRules::inspectorToggleSymbol(true), u"sidebar.right"_qs);
    QCOMPARE(LibraryWindowRules::inspectorToggleSymbol(false), u"sidebar.squares.right"_qs);
    QCOMPARE(LibraryWindowRules::goToFolderHelp(), u"Go to Folder (Ctrl+K)"_qs);
    // The label is built from the key constant itself, so a changed shortcut shows up here as a
    // changed text.
    QCOMPARE(LibraryWindowRules::keyLabel(LibraryWindowRules::undoRemovalKey), u"Ctrl+Z"_qs);
}

void tst_LibraryWindowRules::badge_data()
{
    // Row values must have exactly the column's type, which is why the counts below are wrapped in
    // qsizetype: a plain int would fail QTest's type check.
    QTest::addColumn<qsizetype>("count");
    QTest::addColumn<std::optional<QString>>("badge");
    // Zero gives no badge rather than a badge reading "0".
    QTest::newRow("empty Inbox") << qsizetype(0) << std::optional<QString>();
    QTest::newRow("one") << qsizetype(1) << std::optional(u"1"_qs);
    QTest::newRow("no grouping") << qsizetype(1234) << std::optional(u"1234"_qs);
}

void tst_LibraryWindowRules::badge()
{
    QFETCH(qsizetype, count);
    QFETCH(std::optional<QString>, badge);
    QCOMPARE(LibraryWindowRules::badgeText(count), badge);
}

void tst_LibraryWindowRules::statusTexts()
{
    // Unlike the Inbox badge, a chip does write out a zero.
    QCOMPARE(StatusBarTexts::countChip(0, u"to name"_qs), u"0 to name"_qs);
    QCOMPARE(StatusBarTexts::countChip(1234, u"to name"_qs), u"1234 to name"_qs);
    QCOMPARE(StatusBarTexts::recognitionProgress(3), u"Reading text · 3"_qs);
    QCOMPARE(StatusBarTexts::recognitionProgress(12000), u"Reading text · 12000"_qs);
    QCOMPARE(StatusBarTexts::missingFiles(1), u"1 missing"_qs);
    QCOMPARE(StatusBarTexts::missingFiles(3), u"3 missing"_qs);
}

void tst_LibraryWindowRules::captureButtonNamesTheShortcutOnlyWhileItIsHeld()
{
    const KeyCombo combo = KeyCombo::defaultCapture();
    QCOMPARE(StatusBarTexts::chooserShortcut(true, combo), u"Ctrl+Alt+Super+S"_qs);
    // When the shortcut isn't held, the combination is ignored even though it is passed in. The
    // empty result then leaves the button with the bare word "Capture", as checked below.
    QCOMPARE(StatusBarTexts::chooserShortcut(false, combo), std::nullopt);
    QCOMPARE(StatusBarTexts::captureButton(u"Ctrl+Alt+Super+S"_qs), u"Capture Ctrl+Alt+Super+S"_qs);
    QCOMPARE(StatusBarTexts::captureButton(std::nullopt), u"Capture"_qs);
}

void tst_LibraryWindowRules::themeMenuTitle_data()
{
    QTest::addColumn<AppTheme>("theme");
    QTest::addColumn<AppearancePreference>("preference");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("accessibleName");
    // With the native theme the title shows the light or dark preference, while the accessible
    // name still gives the theme.
    QTest::newRow("native, system") << AppTheme::native << AppearancePreference::system << u"System"_qs
                                    << u"Color theme: Native"_qs;
    QTest::newRow("native, dark") << AppTheme::native << AppearancePreference::dark << u"Dark"_qs
                                  << u"Color theme: Native"_qs;
    QTest::newRow("paper keeps the preference aside") << AppTheme::paper << AppearancePreference::dark << u"Paper"_qs
                                                      << u"Color theme: Paper"_qs;
    QTest::newRow("espresso") << AppTheme::espresso << AppearancePreference::light << u"Espresso"_qs
                              << u"Color theme: Espresso"_qs;
}

void tst_LibraryWindowRules::themeMenuTitle()
{
    QFETCH(AppTheme, theme);
    QFETCH(AppearancePreference, preference);
    QFETCH(QString, title);
    QFETCH(QString, accessibleName);
    QCOMPARE(StatusBarTexts::themeMenuTitle(theme, preference), title);
    // The accessible name takes no preference, so both native rows expect the same one.
    QCOMPARE(StatusBarTexts::themeMenuAccessibleName(theme), accessibleName);
}

void tst_LibraryWindowRules::undoChip_data()
{
    QTest::addColumn<qsizetype>("count");
    QTest::addColumn<Reason>("reason");
    QTest::addColumn<QString>("message");
    // The noun is singular for exactly one; the rows with 3 and 1200 take the plural.
    QTest::newRow("one removed") << qsizetype(1) << Reason::user << u"Removed 1 screenshot"_qs;
    QTest::newRow("three removed") << qsizetype(3) << Reason::user << u"Removed 3 screenshots"_qs;
    QTest::newRow("no grouping") << qsizetype(1200) << Reason::user << u"Removed 1200 screenshots"_qs;
    QTest::newRow("one deleted") << qsizetype(1) << Reason::deletedInFinder
                                 << u"1 screenshot deleted in the file manager"_qs;
    QTest::newRow("two deleted") << qsizetype(2) << Reason::deletedInFinder
                                 << u"2 screenshots deleted in the file manager"_qs;
}

void tst_LibraryWindowRules::undoChip()
{
    QFETCH(qsizetype, count);
    QFETCH(Reason, reason);
    QFETCH(QString, message);
    QCOMPARE(StatusBarTexts::undoMessage(count, reason), message);
    // The table uses two reasons, so whatever isn't a user removal is expected to have the symbol
    // and help of a deletion in the file manager.
    const bool user = reason == Reason::user;
    QCOMPARE(StatusBarTexts::undoSymbol(reason), user ? u"trash"_qs : u"arrow.triangle.2.circlepath"_qs);
    QCOMPARE(StatusBarTexts::undoHelp(reason),
             user ? u"Moved to the Trash"_qs : u"Removed because the saved PNG was deleted in the file manager"_qs);
}

void tst_LibraryWindowRules::pressedFillDoublesTheHoverOpacity()
{
    const QColor hover = QColor::fromRgbF(0, 0, 0, 0.05f);
    // Neither pressed nor hovered: only the alpha is compared, since the colour under a fully
    // transparent fill can't be seen.
    QCOMPARE(ShellIconButton::fill(false, false, hover).alpha(), 0);
    QCOMPARE(ShellIconButton::fill(false, true, hover), hover);
    // QColor keeps its channels as 16-bit integers, so 0.05 is already rounded before it is
    // doubled, and an exact comparison with 0.1 could fail.
    const auto near = [](float a, float b) { return std::abs(a - b) < 0.001f; };
    QVERIFY(near(ShellIconButton::fill(true, true, hover).alphaF(), 0.1f));
    QVERIFY(near(ShellIconButton::fill(true, false, hover).alphaF(), 0.1f)); // pressed, then dragged off
    // Doubling 0.7 would give 1.4, so the result is capped at fully opaque.
    QCOMPARE(ShellIconButton::fill(true, true, QColor::fromRgbF(1, 1, 1, 0.7f)).alphaF(), 1.0f);
}

void tst_LibraryWindowRules::bodyFramesSlideTheInspectorInFromTheTrailingEdge()
{
    const QSize row(1120, 600);
    // hidden: the section takes the row between the rail's padding and the trailing padding
    const LibraryBody::Frames hidden = LibraryBody::frames(row, 50, 300, 0);
    QCOMPARE(hidden.rail, QRect(0, 0, 50, 600));
    // The section starts at 50 + 6 = 56 and is 1058 wide, which ends it at 1114, 6 short of the
    // row's edge.
    QCOMPARE(hidden.section, QRect(56, 0, 1120 - 6 - 56, 600));
    QCOMPARE(hidden.inspector.left(), 1120); // just past the trailing edge of the row's content

    const LibraryBody::Frames shown = LibraryBody::frames(row, 50, 300, 1);
    QCOMPARE(shown.inspector, QRect(1120 - 6 - 300, 0, 300, 600));
    // QRect::right() is the last pixel inside, one less than left plus width, hence the + 1. Here
    // the section ends at 808 and the inspector starts at 814.
    QCOMPARE(shown.section.right() + 1 + 6, shown.inspector.left()); // the handle's 6 between
    // the handle's 10-pixel strip reaches 2 into each panel
    QCOMPARE(shown.handle, QRect(shown.section.right() + 1 - 2, 0, 10, 600));

    const LibraryBody::Frames half = LibraryBody::frames(row, 50, 300, 0.5);
    // The whole travel is the inspector's 300 plus the 6 beside it, so halfway is 153 and the left
    // edge stands at 967.
    QCOMPARE(half.inspector.left(), 1120 - 153);
    // The section gives up exactly what the inspector has travelled: 1058 - 153 = 905, ending at
    // 961. The gap of 6 therefore holds during the slide too.
    QCOMPARE(half.section.width(), hidden.section.width() - 153);
}

void tst_LibraryWindowRules::bannerButtonsMoveUnderTheTextsWhenNarrow_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<LibraryWindowRules::BannerButtons>("where");
    using Where = LibraryWindowRules::BannerButtons;
    // symbol 18 + 12, texts at least 200, 12 + 8 + 12 to the buttons of 100 and 150 with 12 between:
    // 524 beside; 292 under the texts in a row.
    QTest::newRow("wide") << 900 << Where::beside;
    QTest::newRow("just beside") << 524 << Where::beside;
    // The limits are inclusive: 524 still fits beside the texts, and one pixel less moves the
    // buttons below.
    QTest::newRow("one short") << 523 << Where::belowInARow;
    QTest::newRow("a row under the texts") << 292 << Where::belowInARow;
    QTest::newRow("one under the other") << 291 << Where::belowStacked;
    // The Saved section at 860×540 with a 480 inspector leaves the banner about 220.
    QTest::newRow("narrowest window") << 220 << Where::belowStacked;
}

void tst_LibraryWindowRules::bannerButtonsMoveUnderTheTextsWhenNarrow()
{
    QFETCH(int, width);
    QFETCH(LibraryWindowRules::BannerButtons, where);
    // 30 is the symbol with its gap, 200 the least width of the texts, and the list holds the
    // button widths. The sum is 30 + 200 + 12 + 8 + 12 + 100 + 12 + 150 = 524; without the texts
    // and the space after them, 30 + 100 + 12 + 150 = 292.
    const LibraryWindowRules::BannerMeasures measures{30, 12, 8, 200, {100, 150}};
    QCOMPARE(LibraryWindowRules::bannerButtons(width, measures), where);
}

void tst_LibraryWindowRules::tabGoesPartByPartInReadingOrder()
{
    using Part = LibraryWindowRules::WindowPart;
    // Given in the order the widgets were made, which is not the order on screen.
    const QList<LibraryWindowRules::FocusStop> stops{
        {Part::statusBar, QPoint(40, 700)},  // 0
        {Part::section, QPoint(600, 400)},   // 1 a folder's grid
        {Part::section, QPoint(900, 147)},   // 2 the folder's button, on the header's line
        {Part::topBar, QPoint(1000, 20)},    // 3
        {Part::section, QPoint(300, 150)},   // 4 the folder's header
        {Part::rail, QPoint(25, 60)},        // 5
        {Part::section, QPoint(700, 60)},    // 6 the banner's button, at the top
        {Part::topBar, QPoint(950, 21)},     // 7
        {Part::inspector, QPoint(1000, 200)} // 8
    };
    QList<qsizetype> forward;
    // Starts empty, meaning nothing has the focus yet, so the first step forward must give the
    // first stop.
    std::optional<qsizetype> at;
    for (int step = 0; step < stops.size(); ++step) {
        at = LibraryWindowRules::nextFocusStop(stops, at, true);
        // Reading the value is sound because the list isn't empty; only an empty list is expected
        // to give no stop.
        forward << *at;
    }
    // The part decides first, then the line, then the horizontal place. Stop 7 precedes 3 although
    // it lies one pixel lower, and 4 precedes 2 although it lies three lower: such small
    // differences count as one line, read from left to right.
    QCOMPARE(forward, (QList<qsizetype>{7, 3, 5, 6, 4, 2, 1, 8, 0}));
    QCOMPARE(LibraryWindowRules::nextFocusStop(stops, 0, true), 7);  // past the last: the first again
    QCOMPARE(LibraryWindowRules::nextFocusStop(stops, 7, false), 0); // and back
    QCOMPARE(LibraryWindowRules::nextFocusStop(stops, 1, false), 2);
    // Going backward with nothing focused starts at the last stop, the status bar's.
    QCOMPARE(LibraryWindowRules::nextFocusStop(stops, std::nullopt, false), 0);
    QCOMPARE(LibraryWindowRules::nextFocusStop({}, std::nullopt, true), std::nullopt);
}

void tst_LibraryWindowRules::alertsAreWideEnoughForTheirTitleAndWords()
{
    // "Glimpsehold" as a window title is about 80 pixels: no longer cut beside the window's buttons.
    QVERIFY(AlertSize::minimumWidth(80, 60) >= 80 + 160);
    // A long message wraps at a readable length, not every few words, and not across the screen.
    QCOMPARE(AlertSize::minimumWidth(80, 2000), AlertSize::minimumWidth(80, 440));
    // With the comparison above, this shows that 440 pixels of message count in full and anything
    // longer adds no width.
    QVERIFY(AlertSize::minimumWidth(80, 440) >= 440);
    // The title needs 160 pixels beyond its own width: 400 + 160 = 560, far more than the short
    // message asks for.
    QVERIFY(AlertSize::minimumWidth(400, 60) >= 560); // a long title widens it
}

// The cases create no widgets, only values such as rectangles and colours, so no GUI application
// is needed. The moc output is included below because the Q_OBJECT class is declared in this
// source file rather than in a header.
GLIMPSEHOLD_TEST_GUILESS_MAIN(tst_LibraryWindowRules)
#include "tst_librarywindowrules.moc"
