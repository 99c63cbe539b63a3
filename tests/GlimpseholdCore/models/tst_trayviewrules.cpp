/*
 * Checks the texts, sizes and yes-or-no decisions behind the tray's header, save form, footer and
 * root view. The rules are free functions that take plain values and return plain values, so no
 * view is built and no state passes from one test to the next. Where several conditions hold at
 * once, the rows fix which one wins. Limits are checked on both sides, so a changed constant or a
 * changed comparison shows up here.
 */
#include "models/TrayFooterRules.h"
#include "models/TrayHeaderRules.h"
#include "models/TrayRootRules.h"
#include "models/TraySaveFormRules.h"

#include "TestMain.h"

#include <QTest>

using namespace glimpsehold;
using TrayHeaderRules::TitleLine;

class tst_TrayViewRules : public QObject {
    Q_OBJECT
private slots:
    void headerTitles_data();
    void headerTitles();
    void statusLineAndBadges();
    void wingsGiveWayWhenNarrow();
    void dropStatusAndPin();
    void pileLeansBack();

    void saveFormLabels_data();
    void saveFormLabels();
    void folderListHeights_data();
    void folderListHeights();
    void folderRowsAreCheckedByPathText();

    void footerRows();

    void layersByKindOfPanel();
    void dropsKeepTheirOrderAndAreRefusedUnderTheForm();
    void onlyNewCapturesPulseTheIsland();
};

// --- headers

void tst_TrayViewRules::headerTitles_data()
{
    // The first four columns are the inputs. The capsule column is shared by both title functions,
    // while title and wing hold their separate texts.
    QTest::addColumn<bool>("compact");
    QTest::addColumn<int>("dragging");
    QTest::addColumn<bool>("targeted");
    QTest::addColumn<bool>("feedback");
    QTest::addColumn<bool>("capsule");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("wing"); // the notch wing's line in the same state (open)

    // open: dragging wins, then the drop, then the title
    QTest::newRow("dragging") << false << 2 << true << true << false << u"Sharing captures"_qs << u"Sharing"_qs;
    // When the capsule stands in for the title the text must be empty, not merely ignored, because
    // the whole TitleLine is compared.
    QTest::newRow("file drag") << false << 0 << true << false << true << QString() << QString();
    QTest::newRow("drop result") << false << 0 << false << true << true << QString() << QString();
    QTest::newRow("idle") << false << 0 << false << false << false << u"Capture tray"_qs << u"Capture tray"_qs;
    // closed: never the capsule
    QTest::newRow("closed, file drag") << true << 0 << true << true << false << u"Glimpsehold"_qs << QString();
    // Dragging out still changes the title of a closed tray, unlike the file drag in the row
    // before, which leaves the name in place.
    QTest::newRow("closed, dragging") << true << 1 << false << false << false << u"Sharing captures"_qs
                                      << QString();
}

void tst_TrayViewRules::headerTitles()
{
    QFETCH(bool, compact);
    QFETCH(int, dragging);
    QFETCH(bool, targeted);
    QFETCH(bool, feedback);
    QFETCH(bool, capsule);
    QFETCH(QString, title);
    QFETCH(QString, wing);
    // The extra parentheses are needed: the preprocessor does not treat braces as grouping, so the
    // comma inside them would split the macro's arguments.
    QCOMPARE(TrayHeaderRules::plainTitle(compact, dragging, targeted, feedback), (TitleLine{capsule, title}));
    // The wing function has no compact argument, so the closed rows leave that column empty and it
    // is not compared for them.
    if (!compact)
        QCOMPARE(TrayHeaderRules::wingTitle(dragging, targeted, feedback), (TitleLine{capsule, wing}));
}

void tst_TrayViewRules::statusLineAndBadges()
{
    QCOMPARE(TrayHeaderRules::statusLine(0), u"Ready to capture"_qs);
    QCOMPARE(TrayHeaderRules::statusLine(1), u"1 ready to share"_qs);
    QCOMPARE(TrayHeaderRules::statusLine(3), u"3 ready to share"_qs);
    QCOMPARE(TrayHeaderRules::countBadge(0, 0), u"0"_qs);
    // While tiles are dragged, their number replaces the total: 2 is shown, not 5.
    QCOMPARE(TrayHeaderRules::countBadge(5, 2), u"2 dragging"_qs);
    // The wing shows the same number without the word.
    QCOMPARE(TrayHeaderRules::wingBadge(5, 2), u"2"_qs);
    // Read out as the Inbox count, also while dragging.
    QCOMPARE(TrayHeaderRules::imagesInTrayLabel(5), u"5 images in tray"_qs);
}

void tst_TrayViewRules::wingsGiveWayWhenNarrow()
{
    // 480 wide around a 200-point notch: (480 − 24 − 200) / 2 = 128.
    QCOMPARE(TrayHeaderRules::wingWidth(480, 200), 128.0);
    // (380 − 24 − 400) / 2 would be −22, which is no usable width.
    QCOMPARE(TrayHeaderRules::wingWidth(380, 400), 0.0); // never below 0
    // Both limits are inclusive. The symbol needs 118 and the badge 76, so a wing that shrinks
    // from 128 gives up its symbol first and its badge later.
    QVERIFY(TrayHeaderRules::wingShowsSymbol(118));
    QVERIFY(!TrayHeaderRules::wingShowsSymbol(117.5));
    QVERIFY(TrayHeaderRules::wingShowsBadge(76));
    QVERIFY(!TrayHeaderRules::wingShowsBadge(75.5));
}

void tst_TrayViewRules::dropStatusAndPin()
{
    using Label = TrayHeaderRules::Label;
    // A drag over the tray wins over the result of an earlier drop, so the 2 and 1 in the feedback
    // do not appear.
    QCOMPARE(TrayHeaderRules::dropStatus(true, TrayDropFeedback{2, 1}), (Label{u"Add images"_qs, u"plus"_qs}));
    QCOMPARE(TrayHeaderRules::dropStatus(false, TrayDropFeedback{3, 0}),
             (Label{u"Added 3 images"_qs, u"checkmark.circle.fill"_qs}));
    // One skipped file is enough to change both parts of the label: the text gets shorter to fit
    // the second number, and the symbol is no longer the checkmark.
    QCOMPARE(TrayHeaderRules::dropStatus(false, TrayDropFeedback{3, 1}),
             (Label{u"Added 3 · 1 skipped"_qs, u"exclamationmark.circle"_qs}));
    QCOMPARE(TrayHeaderRules::pinButton(false), (Label{u"Pin open"_qs, u"pin"_qs}));
    QCOMPARE(TrayHeaderRules::pinButton(true), (Label{u"Unpin tray"_qs, u"pin.fill"_qs}));
}

void tst_TrayViewRules::pileLeansBack()
{
    QCOMPARE(TrayHeaderRules::pileCount(0), 0);
    QCOMPARE(TrayHeaderRules::pileCount(1), 1);
    // The pile stops at three cards however many captures there are, so the card indexes run from
    // 0 to 2.
    QCOMPARE(TrayHeaderRules::pileCount(5), 3);
    QCOMPARE(TrayHeaderRules::pileCard(0).rotation, 0.0);
    // Card 2 is the last one of a full pile. Card 0 stays upright, so a pile of one shows no lean.
    QCOMPARE(TrayHeaderRules::pileCard(2).rotation, -14.0); // counter-clockwise
    QCOMPARE(TrayHeaderRules::pileCard(2).offset, QPointF(-6, -4)); // up and to the left
}

// --- the inline form

void tst_TrayViewRules::saveFormLabels_data()
{
    QTest::addColumn<int>("captures");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("placeholder");
    QTest::addColumn<QString>("accessibleName");
    // For a single capture the placeholder and the accessible name are the same text. For several
    // they part, as the example in the placeholder is not part of the spoken name.
    QTest::newRow("one") << 1 << u"Save screenshot"_qs << u"Screenshot name"_qs << u"Screenshot name"_qs;
    QTest::newRow("four") << 4 << u"Save 4 screenshots"_qs << u"Shared name, e.g. Login flow"_qs
                          << u"Shared screenshot name"_qs;
}

void tst_TrayViewRules::saveFormLabels()
{
    QFETCH(int, captures);
    QFETCH(QString, title);
    QFETCH(QString, placeholder);
    QFETCH(QString, accessibleName);
    QCOMPARE(TraySaveFormRules::title(captures), title);
    QCOMPARE(TraySaveFormRules::namePlaceholder(captures), placeholder);
    QCOMPARE(TraySaveFormRules::nameAccessibleName(captures), accessibleName);
    // These four do not depend on the row's data. They run again for each row with the same
    // result.
    QCOMPARE(TraySaveFormRules::saveButtonTitle(false), u"Choose folder & Save"_qs);
    QCOMPARE(TraySaveFormRules::saveButtonTitle(true), u"Save"_qs);
    QCOMPARE(TraySaveFormRules::successTitle(1), u"Screenshot saved"_qs);
    QCOMPARE(TraySaveFormRules::successTitle(3), u"3 screenshots saved"_qs);
}

void tst_TrayViewRules::folderListHeights_data()
{
    QTest::addColumn<int>("folders");
    QTest::addColumn<qreal>("height");
    QTest::newRow("none: the choose button") << 0 << 38.0;
    QTest::newRow("1") << 1 << 34.0;
    // The second row adds 36 to the 34 of the first, which makes 70.
    QTest::newRow("2") << 2 << 70.0;
    // A third row at the same step would need 34 + 36 + 36 = 106, so the height is held at 88 and
    // the list scrolls. From here on the number of folders no longer changes it.
    QTest::newRow("3 scroll") << 3 << 88.0;
    QTest::newRow("10 scroll") << 10 << 88.0;
}

void tst_TrayViewRules::folderListHeights()
{
    QFETCH(int, folders);
    QFETCH(qreal, height);
    QCOMPARE(TraySaveFormRules::folderListHeight(folders), height);
}

void tst_TrayViewRules::folderRowsAreCheckedByPathText()
{
    QVERIFY(TraySaveFormRules::isSelected(u"/home/a/Shots"_qs, u"/home/a/Shots"_qs));
    // With no folder chosen, no row may appear checked.
    QVERIFY(!TraySaveFormRules::isSelected(std::nullopt, u"/home/a/Shots"_qs));
    // The second path begins with the whole of the first, so a comparison by prefix would check
    // both rows.
    QVERIFY(!TraySaveFormRules::isSelected(u"/home/a/Shots"_qs, u"/home/a/Shots 2"_qs));
    QCOMPARE(TraySaveFormRules::folderName(u"/home/a/Shots"_qs), u"Shots"_qs);
    QCOMPARE(TraySaveFormRules::parentPath(u"/home/a/Shots"_qs), u"/home/a"_qs);
    // Cutting the text at its last slash would leave an empty string for a folder directly under
    // the root, so the root itself is expected.
    QCOMPARE(TraySaveFormRules::parentPath(u"/Shots"_qs), u"/"_qs);
    // Either argument being true is enough to disable the editor.
    QVERIFY(TraySaveFormRules::isEditorEnabled(false, false));
    QVERIFY(!TraySaveFormRules::isEditorEnabled(true, false));
    QVERIFY(!TraySaveFormRules::isEditorEnabled(false, true));
}

// --- the footer

void tst_TrayViewRules::footerRows()
{
    using Row = TrayFooterRules::MessageRow;
    QCOMPARE(TrayFooterRules::messageRow(std::nullopt, false), std::nullopt);
    // With no message but the flag set, a stock text fills the row. The flag is passed on as the
    // row's second value.
    QCOMPARE(TrayFooterRules::messageRow(std::nullopt, true), (Row{u"Screenshots moved to the Trash."_qs, true}));
    // A message that is given wins over the stock text, while the flag still passes through.
    QCOMPARE(TrayFooterRules::messageRow(u"Moved 2 to the Trash."_qs, true),
             (Row{u"Moved 2 to the Trash."_qs, true}));
    QCOMPARE(TrayFooterRules::messageRow(u"Screenshots restored."_qs, false),
             (Row{u"Screenshots restored."_qs, false}));
    QCOMPARE(TrayFooterRules::trashQuestion(1), u"Move 1 screenshot to the Trash?"_qs);
    QCOMPARE(TrayFooterRules::trashQuestion(2), u"Move 2 screenshots to the Trash?"_qs);
    // The limit lies between 0 and 1: a single capture is enough.
    QVERIFY(!TrayFooterRules::isClearAllEnabled(0));
    QVERIFY(TrayFooterRules::isClearAllEnabled(1));
}

// --- the root view

void tst_TrayViewRules::layersByKindOfPanel()
{
    using TrayRootRules::CompactForm;
    using TrayRootRules::HeaderZone;
    // top centre (drawn notch), camera notch, floating, attached without notch geometry
    QCOMPARE(TrayRootRules::headerZone(true, 24), HeaderZone::drawnNotchThenHeader);
    QCOMPARE(TrayRootRules::headerZone(false, 32), HeaderZone::notchWings);
    QCOMPARE(TrayRootRules::headerZone(false, 0), HeaderZone::plainHeader);
    // Here the height comes first, and the flag matters only at 0, where it chooses between the
    // icon and the plain header.
    QCOMPARE(TrayRootRules::compactForm(24, false), CompactForm::notch);
    QCOMPARE(TrayRootRules::compactForm(0, true), CompactForm::islandIcon);
    QCOMPARE(TrayRootRules::compactForm(0, false), CompactForm::plainHeader);

    // The form replaces the captures and the footer.
    QCOMPARE(TrayRootRules::body(true), (TrayRootRules::Body{true, false}));
    QCOMPARE(TrayRootRules::body(false), (TrayRootRules::Body{false, true}));

    // The rim is dropped when both arguments are true; one of them alone keeps it.
    QVERIFY(!TrayRootRules::showsRim(true, true)); // a closed notch
    QVERIFY(TrayRootRules::showsRim(true, false)); // the island
    QVERIFY(TrayRootRules::showsRim(false, true));
    QVERIFY(TrayRootRules::showsDropHighlight(true, 0));
    // The drag count overrides the target state, so dragging tiles across their own tray does not
    // light it up.
    QVERIFY(!TrayRootRules::showsDropHighlight(true, 2)); // our own tiles
    QCOMPARE(TrayRootRules::expandedFadeMilliseconds(true), 120);
    QCOMPARE(TrayRootRules::expandedFadeMilliseconds(false), 220);
}

void tst_TrayViewRules::dropsKeepTheirOrderAndAreRefusedUnderTheForm()
{
    // b stands before a, so sorting the files would break the test, and the web address between
    // them has to disappear without disturbing the order.
    const QList<QUrl> dropped{QUrl::fromLocalFile(u"/tmp/b.png"_qs), QUrl(u"https://example.com/x.png"_qs),
                              QUrl::fromLocalFile(u"/tmp/a.png"_qs)};
    // The rule is handed its path lookup as a function. toLocalFile returns an empty string for a
    // URL that is not a local file, and such entries are left out.
    const auto localPath = [](const QUrl &url) { return url.toLocalFile(); };
    const QStringList files = TrayRootRules::droppedFiles(dropped, localPath);
    QCOMPARE(files, (QStringList{u"/tmp/b.png"_qs, u"/tmp/a.png"_qs}));
    QVERIFY(TrayRootRules::acceptsDrop(false, files));
    // The same files were accepted one line earlier, so the refusal comes from the form alone.
    QVERIFY(!TrayRootRules::acceptsDrop(true, files));
    // A drop of web addresses alone leaves an empty list, which is refused even without the form.
    QVERIFY(!TrayRootRules::acceptsDrop(false,
                                        TrayRootRules::droppedFiles({QUrl(u"https://example.com"_qs)}, localPath)));
}

void tst_TrayViewRules::onlyNewCapturesPulseTheIsland()
{
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    // The first list is the state before and the second the state after. b is new in the second,
    // so the island pulses.
    QVERIFY(TrayRootRules::pulses(true, {a}, {b, a}));
    // The lists differ here too, but nothing was added, so a mere change is not enough.
    QVERIFY(!TrayRootRules::pulses(true, {b, a}, {a})); // removed
    QVERIFY(!TrayRootRules::pulses(false, {a}, {b, a})); // attached trays
}

GLIMPSEHOLD_TEST_GUILESS_MAIN(tst_TrayViewRules)
#include "tst_trayviewrules.moc"
