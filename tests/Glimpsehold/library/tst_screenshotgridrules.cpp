/*
 * Checks how the screenshot grid divides its width, answers keys and double clicks, and words its
 * cards, by calling the rule functions directly with no grid view built. Cases with many
 * boundaries are tables: a _data method fills the rows, and Qt Test runs the method of the same
 * base name once per row, which reads the columns back by name and type. The other tests state
 * their expected values inline. The inbox action test passes in callbacks that write to a list, so
 * running the actions leaves a trace to compare.
 */
#include "library/InboxActions.h"
#include "library/ScreenshotGridRules.h"
#include "shared/ScreenshotItemTexts.h"

#include "TestMain.h"

#include <QTest>

using namespace glimpsehold;
using Outcome = ScreenshotGridRules::KeyOutcome;
using Badge = ScreenshotItemTexts::CardBadge;
using Kind = TextRecognitionStatus::Kind;

// addColumn and QFETCH carry values by metatype, so the project's own types used as table columns
// are declared to the metatype system here, at global scope, before the tables use them.
Q_DECLARE_METATYPE(Outcome)
Q_DECLARE_METATYPE(ScreenshotGridRules::KeyContext)
Q_DECLARE_METATYPE(TextRecognitionStatus)
Q_DECLARE_METATYPE(std::optional<QUuid>)

class tst_ScreenshotGridRules : public QObject {
    Q_OBJECT
private slots:
    void columns_data();
    void columns();
    void keys_data();
    void keys();
    void accessibilityHintNamesThePrimaryAction();
    void cardColumnsLeaveQListViewsLastPixel_data();
    void cardColumnsLeaveQListViewsLastPixel();
    void doubleClickActsOnTheFirstPress_data();
    void doubleClickActsOnTheFirstPress();
    void firstNavigationKeySelectsWhatHasFocus();
    void liftedShadowFadesInsideItsCell();
    void cardBadges_data();
    void cardBadges();
    void itemTexts();
    void inboxActionsOfferCopyTextOnlyWithText();
    void trashTextsUseTheDisplayName();
};

// The numbers fit cards at least 180 wide with 14 between them: n cards need 180n + 14(n - 1), so
// two need 374 and 373 still gives one. At 1000 five fit; four gaps take 56, and the remaining 944
// over five is 188 after rounding down. The count stays at 1 even for a width of 0, while the card
// shrinks to the width there is.
void tst_ScreenshotGridRules::columns_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("cardWidth");
    QTest::newRow("narrower than one card") << 100 << 1 << 100;
    QTest::newRow("one card exactly") << 180 << 1 << 180;
    QTest::newRow("one short of two") << 373 << 1 << 373;
    QTest::newRow("two exactly") << 374 << 2 << 180;
    QTest::newRow("three exactly") << 568 << 3 << 180;
    QTest::newRow("wide") << 1000 << 5 << 188;
    QTest::newRow("nothing") << 0 << 1 << 0;
}

// Both functions start from the same total width, so they must agree on the spacing. If one of
// them changed alone, the rows with several columns would show it.
void tst_ScreenshotGridRules::columns()
{
    QFETCH(int, width);
    QFETCH(int, columns);
    QFETCH(int, cardWidth);
    QCOMPARE(ScreenshotGridRules::columnCount(width), columns);
    QCOMPARE(ScreenshotGridRules::cardWidth(width), cardWidth);
}

// A key is judged together with its context, so the same key appears under several contexts. An
// outcome other than passOn needs both a known key and a context that allows it.
void tst_ScreenshotGridRules::keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<ScreenshotGridRules::KeyContext>("context");
    QTest::addColumn<Outcome>("outcome");
    const ScreenshotGridRules::KeyContext idle{};
    // The flags are set by position, so reordering the members of KeyContext would silently change
    // what these rows test. The last two decide whether Return and Delete have something to run:
    // bare differs from focused only there, and both keys then pass on.
    const ScreenshotGridRules::KeyContext focused{true, true, true, true};
    const ScreenshotGridRules::KeyContext bare{true, true, false, false};
    QTest::newRow("Esc while idle passes on") << int(Qt::Key_Escape) << idle << Outcome::passOn;
    QTest::newRow("Esc clears") << int(Qt::Key_Escape) << focused << Outcome::clearSelection;
    QTest::newRow("Return runs the primary") << int(Qt::Key_Return) << focused << Outcome::runPrimary;
    QTest::newRow("Enter too") << int(Qt::Key_Enter) << focused << Outcome::runPrimary;
    QTest::newRow("Return without a primary") << int(Qt::Key_Return) << bare << Outcome::passOn;
    QTest::newRow("Return on no item") << int(Qt::Key_Return) << idle << Outcome::passOn;
    QTest::newRow("Backspace") << int(Qt::Key_Backspace) << focused << Outcome::runDestructive;
    QTest::newRow("Delete") << int(Qt::Key_Delete) << focused << Outcome::runDestructive;
    QTest::newRow("Delete without a destructive action") << int(Qt::Key_Delete) << bare << Outcome::passOn;
    QTest::newRow("other keys") << int(Qt::Key_A) << focused << Outcome::passOn;
}

void tst_ScreenshotGridRules::keys()
{
    QFETCH(int, key);
    QFETCH(ScreenshotGridRules::KeyContext, context);
    QFETCH(Outcome, outcome);
    QCOMPARE(ScreenshotGridRules::keyOutcome(key, context), outcome);
}

// The action's title is set into a sentence, so its first letter becomes small: "Name and save"
// gives "name and save". With no primary action the hint is empty, not a sentence with a gap.
void tst_ScreenshotGridRules::accessibilityHintNamesThePrimaryAction()
{
    QCOMPARE(ScreenshotGridRules::accessibilityHint(u"Name and save"_qs), u"Press Return to name and save"_qs);
    QCOMPARE(ScreenshotGridRules::accessibilityHint(std::nullopt), QString());
}

// Here a cell is a card plus its spacing, 180 + 14 = 194 at the least, and the last pixel of the
// bounds is not available. Two columns need 388 pixels besides that one: bounds of 388 leave 387
// and give one column, while 389 gives two. At 1300 the usable 1299 holds six cells, since seven
// would need 1358.
void tst_ScreenshotGridRules::cardColumnsLeaveQListViewsLastPixel_data()
{
    QTest::addColumn<int>("bounds");
    QTest::addColumn<int>("columns");
    // The Inbox at the window's least width with the inspector in: 454 for the items, 440 once a scroll bar may show.
    QTest::newRow("860 wide with the inspector") << 440 << 2;
    QTest::newRow("two exactly, no pixel to spare") << 388 << 1;
    QTest::newRow("two with the last pixel free") << 389 << 2;
    QTest::newRow("narrower than a card") << 120 << 1;
    QTest::newRow("wide") << 1300 << 6;
}

void tst_ScreenshotGridRules::cardColumnsLeaveQListViewsLastPixel()
{
    QFETCH(int, bounds);
    QFETCH(int, columns);
    const ScreenshotGridRules::CardColumns shown = ScreenshotGridRules::cardColumns(bounds);
    QCOMPARE(shown.columns, columns);
    QVERIFY(shown.columns * shown.cellWidth() <= bounds - 1); // QListView wraps an item that ends on the last pixel
    // A single column is exempt from the least card width, because it has to shrink with the view:
    // bounds of 120 cannot hold a card of 180.
    if (columns > 1)
        QVERIFY(shown.cardWidth >= ScreenshotGridRules::minimumCardWidth);
    // One more column would not have fitted at the least card width.
    QVERIFY((shown.columns + 1) * (ScreenshotGridRules::minimumCardWidth + ScreenshotGridRules::columnSpacing) >
            bounds - 1);
}

// The first press may select a card and so make the grid lay itself out again before the second
// press lands. The moved flag tells that case from a pointer that really went to another card. If
// the grid moved, the first card stays the target whatever lies under the second press; if it did
// not, both presses must name the same card.
void tst_ScreenshotGridRules::doubleClickActsOnTheFirstPress_data()
{
    QTest::addColumn<std::optional<QUuid>>("first");
    QTest::addColumn<std::optional<QUuid>>("second");
    QTest::addColumn<bool>("moved");
    QTest::addColumn<std::optional<QUuid>>("target");
    // The ids are random, so a row can only pass by handing back one of its own inputs or nothing.
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    const std::optional<QUuid> none;
    QTest::newRow("both on one card") << std::optional(a) << std::optional(a) << false << std::optional(a);
    QTest::newRow("the grid moved another card under it") << std::optional(a) << std::optional(b) << true
                                                          << std::optional(a);
    QTest::newRow("the grid moved away: no card there") << std::optional(a) << none << true << std::optional(a);
    QTest::newRow("another card, nothing moved") << std::optional(a) << std::optional(b) << false << none;
    QTest::newRow("empty space, nothing moved") << std::optional(a) << none << false << none;
    // Without a first card there is no target, even though the grid moved and the second press hit
    // a card.
    QTest::newRow("first press on empty space") << none << std::optional(b) << true << none;
}

void tst_ScreenshotGridRules::doubleClickActsOnTheFirstPress()
{
    QFETCH(std::optional<QUuid>, first);
    QFETCH(std::optional<QUuid>, second);
    QFETCH(bool, moved);
    QFETCH(std::optional<QUuid>, target);
    QCOMPARE(ScreenshotGridRules::doubleClickTarget(first, second, moved), target);
}

// Three states are checked in the order a user meets them: neither flag set selects the first
// item, the first flag alone selects the focused one, and both together move. Moving at once would
// skip the item that already has focus.
void tst_ScreenshotGridRules::firstNavigationKeySelectsWhatHasFocus()
{
    using ScreenshotGridRules::Navigation;
    QCOMPARE(ScreenshotGridRules::navigation(false, false), Navigation::selectFirst);
    QCOMPARE(ScreenshotGridRules::navigation(true, false), Navigation::selectFocused);
    QCOMPARE(ScreenshotGridRules::navigation(true, true), Navigation::move);
    for (const int key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down, Qt::Key_Home, Qt::Key_End,
                          Qt::Key_PageUp, Qt::Key_PageDown})
        QVERIFY(ScreenshotGridRules::isNavigationKey(key));
    // Return has its own outcome in keyOutcome, so it must not count as navigation as well.
    for (const int key : {Qt::Key_Return, Qt::Key_Tab, Qt::Key_Space, Qt::Key_A})
        QVERIFY(!ScreenshotGridRules::isNavigationKey(key));
}

// A shadow reaches down by its offset plus half its blur. {5, 2} reaches 4.5 and fits in 5.5. {14,
// 6} reaches 13, so both values shrink by 5.5 / 13, to a blur of about 5.9 and an offset of about
// 2.5. Scaling both by one factor keeps their ratio. No room at all gives a zero shadow.
void tst_ScreenshotGridRules::liftedShadowFadesInsideItsCell()
{
    using ScreenshotGridRules::Shadow;
    QCOMPARE(ScreenshotGridRules::fittedShadow({5, 2}, 5.5), (Shadow{5, 2})); // fits: as it is
    const Shadow lifted = ScreenshotGridRules::fittedShadow({14, 6}, 5.5);
    QCOMPARE(lifted.offsetY + lifted.blur / 2, 5.5);  // reaches the room's edge, not past it
    QCOMPARE(lifted.blur / lifted.offsetY, 14.0 / 6); // still the same shape of lift
    QCOMPARE(ScreenshotGridRules::fittedShadow({14, 6}, 0), (Shadow{0, 0}));
}

// At most one file badge shows, with the missing saved file ahead of the missing library copy, and
// a recognition badge may follow it. The order in the expected list matters, as it is compared as
// a whole.
void tst_ScreenshotGridRules::cardBadges_data()
{
    QTest::addColumn<bool>("savedMissing");
    QTest::addColumn<bool>("copyMissing");
    QTest::addColumn<TextRecognitionStatus>("recognition");
    QTest::addColumn<QStringList>("titles");
    const TextRecognitionStatus none{};
    QTest::newRow("nothing to say") << false << false << none << QStringList();
    QTest::newRow("saved file wins") << true << true << none << QStringList{u"Saved file missing"_qs};
    QTest::newRow("library copy") << false << true << none << QStringList{u"Library copy missing"_qs};
    QTest::newRow("queued shows nothing") << false << false << TextRecognitionStatus{Kind::queued, {}}
                                          << QStringList();
    QTest::newRow("done shows nothing") << false << false << TextRecognitionStatus{Kind::done, {}} << QStringList();
    QTest::newRow("reading") << true << false << TextRecognitionStatus{Kind::processing, {}}
                             << QStringList{u"Saved file missing"_qs, u"Reading text"_qs};
    QTest::newRow("failed") << false << false << TextRecognitionStatus::failed(u"Unknown error"_qs)
                            << QStringList{u"No text"_qs};
}

void tst_ScreenshotGridRules::cardBadges()
{
    QFETCH(bool, savedMissing);
    QFETCH(bool, copyMissing);
    QFETCH(TextRecognitionStatus, recognition);
    QFETCH(QStringList, titles);
    const QList<Badge> badges = ScreenshotItemTexts::cardBadges(savedMissing, copyMissing, recognition);
    QStringList shown;
    for (const Badge &badge : badges)
        shown << badge.title;
    QCOMPARE(shown, titles);
    // Tint and help are worked out from the title instead of having columns of their own. A new
    // badge whose title contains "missing" would therefore be expected to be destructive, and help
    // is expected to be empty except on "No text", which carries the failure reason.
    for (const Badge &badge : badges) {
        const bool file = badge.title.contains(u"missing"_qs);
        QCOMPARE(badge.tint, file ? Badge::Tint::destructive : Badge::Tint::secondary);
        QCOMPARE(badge.help, badge.title == u"No text"_qs ? recognition.failureReason : QString());
    }
}

// The tooltip's second part depends on the text given: when it is empty, the pixel size follows on
// the same line, otherwise the text takes a line of its own and the size is left out.
void tst_ScreenshotGridRules::itemTexts()
{
    using namespace ScreenshotItemTexts;
    QCOMPARE(cardTooltip(u"Capture 03"_qs, QString(), 1920, 1080), u"Capture 03 — 1920 × 1080"_qs);
    QCOMPARE(cardTooltip(u"Invoice"_qs, u"Paid."_qs, 1920, 1080), u"Invoice\nPaid."_qs);
    QCOMPARE(pixelSize(12000, 800), u"12000 × 800"_qs);

    // The locale is passed in explicitly, so the expected words do not depend on the settings of
    // the machine running the test.
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QDateTime at(QDate(2024, 12, 15), QTime(15, 7)); // local time
    // Hour and minute in the locale's own form; the space before PM varies by Qt version.
    QVERIFY(cardMetaLine(u"Selected area"_qs, at, us).startsWith(u"Selected area · 3:07"_qs));
    QVERIFY(cardMetaLine(u"Selected area"_qs, at, us).endsWith(u"PM"_qs));
    QCOMPARE(cardMetaLine(u"Window"_qs, at, QLocale::c()), u"Window · 15:07"_qs);
    QCOMPARE(rowDate(at, us), u"Dec 15"_qs); // another year: still no year
    QCOMPARE(rowDetail(true, u"Window"_qs), u"Saved file missing"_qs);
    QCOMPARE(rowDetail(false, u"Window"_qs), u"Window"_qs);
}

// Titles are checked first and effects second. An empty string counts as no text, just like
// nullopt, so neither offers Copy Text.
void tst_ScreenshotGridRules::inboxActionsOfferCopyTextOnlyWithText()
{
    QStringList ran;
    // The commands are filled by position, in the order name, image, text, trash. They write to
    // ran by reference, so ran has to outlive each call to them.
    const InboxActions::Commands commands{
        [&] { ran << u"name"_qs; }, [&] { ran << u"image"_qs; },
        [&](const QString &text) { ran << u"text "_qs + text; }, [&] { ran << u"trash"_qs; }};
    const auto titles = [](const QList<CardAction> &actions) {
        QStringList list;
        for (const CardAction &action : actions)
            list << action.title;
        return list;
    };
    const QStringList withoutText{u"Name & Save…"_qs, u"Copy Image"_qs, u"Move to Trash…"_qs};
    QCOMPARE(titles(InboxActions::actions(std::nullopt, commands)), withoutText);
    QCOMPARE(titles(InboxActions::actions(QString(), commands)), withoutText);

    // The list is kept in a variable because firstDestructive returns a pointer to an action,
    // which is read again after the call.
    const QList<CardAction> actions = InboxActions::actions(u"Total 42"_qs, commands);
    QCOMPARE(titles(actions),
             (QStringList{u"Name & Save…"_qs, u"Copy Image"_qs, u"Copy Text"_qs, u"Move to Trash…"_qs}));
    const CardAction *destructive = CardAction::firstDestructive(actions);
    QVERIFY(destructive);
    QCOMPARE(destructive->title, u"Move to Trash…"_qs);
    // Performing the actions in list order proves that each title is tied to its own command, and
    // that Copy Text hands over the text it was built with.
    for (const CardAction &action : actions)
        action.perform();
    QCOMPARE(ran, (QStringList{u"name"_qs, u"image"_qs, u"text Total 42"_qs, u"trash"_qs}));
    QCOMPARE(CardAction::firstDestructive({actions.first()}), nullptr);

    InboxActions::Commands withoutNaming = commands;
    // An empty command removes its action from the list, so no entry is left that would call an
    // empty function.
    withoutNaming.nameAndSave = nullptr; // no naming window to open
    QCOMPARE(titles(InboxActions::actions(std::nullopt, withoutNaming)),
             (QStringList{u"Copy Image"_qs, u"Move to Trash…"_qs}));
}

// The title puts the name in curly quotes, and failure messages are joined one to a line with no
// line break at the end.
void tst_ScreenshotGridRules::trashTextsUseTheDisplayName()
{
    QCOMPARE(InboxActions::trashConfirmationTitle(u"Report"_qs), u"Move “Report” to the Trash?"_qs);
    QCOMPARE(InboxActions::trashFailedMessage({u"a"_qs, u"b"_qs}), u"a\nb"_qs);
}

// The test class is declared in a .cpp, so its moc code has to be included here, after the
// declaration, for the slots and signals to link.
GLIMPSEHOLD_TEST_MAIN(tst_ScreenshotGridRules)
#include "tst_screenshotgridrules.moc"
