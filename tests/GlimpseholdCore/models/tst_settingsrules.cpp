/*
 * Checks what the settings pages show for a given state: captions, enabled controls, shortcut
 * notes, and the layout, texts and colours of the theme picker. The rules are called directly with
 * plain values and their results compared, so no window is created. Most texts are compared letter
 * for letter, so a change of wording in the rules has to be repeated here.
 */
#include "models/SettingsRules.h"
#include "models/SystemColors.h"
#include "models/ThemePickerRules.h"

#include "ShortcutPrinting.h"
#include "TestMain.h"

#include <QTest>

using namespace glimpsehold;
using M = KeyCombo::Modifiers;
using NoteKind = SettingsRules::ShortcutNote::Kind;

namespace {
// ⌃⌥⇧K: K is key code 40.
const KeyCombo controlOptionShiftK{40, M{M::control, M::option, M::shift}};
} // namespace

class tst_SettingsRules : public QObject {
    Q_OBJECT
private slots:
    void appearancePickerAndCaptionsFollowTheTheme_data();
    void appearancePickerAndCaptionsFollowTheTheme();
    void resetIsEnabled_data();
    void resetIsEnabled();
    void shortcutNotePrecedence();
    void instructionNamesTheCurrentCombination();
    void recognitionCaptionCountsWaitingScreenshots_data();
    void recognitionCaptionCountsWaitingScreenshots();
    void permissionRowBothWays();

    void columnsFitTheWidth_data();
    void columnsFitTheWidth();
    void cardsFillRowsLeftToRight();
    void cardTextsByTheme();
    void previewColoursComeFromThePalette();
};

void tst_SettingsRules::appearancePickerAndCaptionsFollowTheTheme_data()
{
    QTest::addColumn<AppTheme>("theme");
    QTest::addColumn<bool>("pickerEnabled");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("selected");
    // Two captions serve the three rows: native gets this one, and the two palettes share the
    // other. The caption goes with the picker, which is enabled for native and disabled for a
    // palette with a look of its own.
    const QString follows = u"System follows your desktop. Light and Dark override it."_qs;
    const QString palette =
        u"This palette includes its own light or dark appearance. Choose Native to follow your desktop."_qs;
    QTest::newRow("native") << AppTheme::native << true << follows
                            << u"Selected: Native. Changes apply immediately and are remembered."_qs;
    QTest::newRow("midnight") << AppTheme::midnight << false << palette
                              << u"Selected: Midnight. Changes apply immediately and are remembered."_qs;
    QTest::newRow("paper") << AppTheme::paper << false << palette
                           << u"Selected: Paper. Changes apply immediately and are remembered."_qs;
}

void tst_SettingsRules::appearancePickerAndCaptionsFollowTheTheme()
{
    QFETCH(AppTheme, theme);
    QFETCH(bool, pickerEnabled);
    QFETCH(QString, caption);
    QFETCH(QString, selected);
    QCOMPARE(SettingsRules::appearancePickerEnabled(theme), pickerEnabled);
    QCOMPARE(SettingsRules::appearanceCaption(theme), caption);
    QCOMPARE(SettingsRules::selectedThemeCaption(theme), selected);
}

void tst_SettingsRules::resetIsEnabled_data()
{
    QTest::addColumn<KeyCombo>("combo");
    QTest::addColumn<bool>("hasProblem");
    QTest::addColumn<bool>("enabled");
    // Reset is off in one case, when the combination is already the default and nothing is wrong.
    // A problem turns it on even for the default, and a different combination does so without a
    // problem.
    QTest::newRow("default, no problem") << KeyCombo::defaultCapture() << false << false;
    QTest::newRow("default with a problem") << KeyCombo::defaultCapture() << true << true;
    QTest::newRow("other combination") << controlOptionShiftK << false << true;
    // same key, other modifiers
    QTest::newRow("default key without control")
        << KeyCombo{KeyCombo::defaultCapture().keyCode, M{M::option, M::command}} << false << true;
}

void tst_SettingsRules::resetIsEnabled()
{
    QFETCH(KeyCombo, combo);
    QFETCH(bool, hasProblem);
    QFETCH(bool, enabled);
    // The table carries a plain flag, turned into an optional here. The explicit std::optional
    // gives both branches of the conditional a common type with std::nullopt.
    const std::optional<ShortcutProblem> problem =
        hasProblem ? std::optional(ShortcutProblem::inUseByAnotherApp()) : std::nullopt;
    QCOMPARE(SettingsRules::resetEnabled(combo, problem), enabled);
}

// Three outcomes in falling order: a problem if there is one, else the instruction while the
// shortcut is on, else a default-constructed note.
void tst_SettingsRules::shortcutNotePrecedence()
{
    const KeyCombo combo = KeyCombo::defaultCapture();
    const ShortcutProblem problem = ShortcutProblem::inUseByAnotherApp();
    // A problem shows first, even with the shortcut off.
    QCOMPARE(SettingsRules::shortcutNote(true, combo, problem),
             (SettingsRules::ShortcutNote{NoteKind::problem, problem.message()}));
    QCOMPARE(SettingsRules::shortcutNote(false, combo, problem).kind, NoteKind::problem);
    QCOMPARE(SettingsRules::shortcutNote(true, combo, std::nullopt).kind, NoteKind::instruction);
    QCOMPARE(SettingsRules::shortcutNote(false, combo, std::nullopt), SettingsRules::ShortcutNote{});
}

void tst_SettingsRules::instructionNamesTheCurrentCombination()
{
    // The combination holds control, option and shift, and the expected text names Super, Alt and
    // Shift, so control is shown as Super. The modifiers follow the order of the printed text, not
    // the order in which the combination lists them.
    const QString instruction = SettingsRules::shortcutNote(true, controlOptionShiftK, std::nullopt).text;
    QVERIFY2(instruction.startsWith(u"Press Alt+Shift+Super+K anywhere, release it, then press S (entire screen), "
                                    u"W (window) or A (area). Esc cancels. The desktop’s own screenshot shortcuts "
                                    u"keep working."_qs),
             qPrintable(instruction));
    // The default has one modifier more, and Ctrl leads the list. Only the start is compared,
    // because the rest of the sentence is covered above.
    QVERIFY(SettingsRules::shortcutNote(true, KeyCombo::defaultCapture(), std::nullopt)
                .text.startsWith(u"Press Ctrl+Alt+Super+S anywhere"_qs));
}

void tst_SettingsRules::recognitionCaptionCountsWaitingScreenshots_data()
{
    QTest::addColumn<int>("pending");
    QTest::addColumn<QString>("secondLine"); // empty: the single paragraph
    QTest::newRow("idle") << 0 << QString();
    // A negative count is treated like zero instead of being printed.
    QTest::newRow("below zero") << -1 << QString();
    // One takes the singular noun; three, below, takes the plural.
    QTest::newRow("one") << 1 << u"1 screenshot waiting."_qs;
    QTest::newRow("three") << 3 << u"3 screenshots waiting."_qs;
}

void tst_SettingsRules::recognitionCaptionCountsWaitingScreenshots()
{
    QFETCH(int, pending);
    QFETCH(QString, secondLine);
    const QString paragraph = u"Runs on this computer with Tesseract, in the background, so search can find words "
                              u"inside screenshots. Images are never changed or uploaded."_qs;
    // The waiting count is joined by a single line feed. When idle, the text must end with the
    // paragraph, without an empty second line.
    QCOMPARE(SettingsRules::textRecognitionStatus(pending),
             secondLine.isEmpty() ? paragraph : paragraph + u'\n' + secondLine);
}

void tst_SettingsRules::permissionRowBothWays()
{
    const SettingsRules::PermissionRow allowed = SettingsRules::permissionRow(true);
    QCOMPARE(allowed.label, u"Allowed"_qs);
    QCOMPARE(allowed.symbol, u"checkmark.circle.fill"_qs);
    // The allowed row needs no explanation, so its caption is empty; the denied row has to say
    // what is missing.
    QVERIFY(!allowed.isWarning && allowed.caption.isEmpty());

    const SettingsRules::PermissionRow denied = SettingsRules::permissionRow(false);
    QCOMPARE(denied.label, u"Not allowed"_qs);
    QCOMPARE(denied.symbol, u"exclamationmark.triangle.fill"_qs);
    QVERIFY(denied.isWarning);
    QCOMPARE(denied.caption, u"This desktop session doesn’t let Glimpsehold read the screen. Screenshots need a "
                             u"session that allows screen capture, such as an X11 session."_qs);
}

void tst_SettingsRules::columnsFitTheWidth_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<int>("columns");
    QTest::newRow("nothing") << 0.0 << 1;
    QTest::newRow("narrower than a column") << 100.0 << 1;
    // The limits fit columns of at least 140 with gaps of 10: two need 2 * 140 + 10 = 290, so 289
    // still gives one. The result never drops below one in these rows, even at width 0.
    QTest::newRow("just under two") << 289.0 << 1;
    QTest::newRow("exactly two") << 290.0 << 2;
    // Three columns need 440 and four need 590, so 494 gives three and the spare width goes to the
    // cards.
    QTest::newRow("form width") << 494.0 << 3;
    QTest::newRow("exactly four") << 590.0 << 4;
}

void tst_SettingsRules::columnsFitTheWidth()
{
    QFETCH(double, width);
    QFETCH(int, columns);
    QCOMPARE(ThemePickerRules::columnCount(width), columns);
}

void tst_SettingsRules::cardsFillRowsLeftToRight()
{
    // 12 cards in 3 columns of (450 - 20) / 3 wide: 4 rows.
    const QList<QRectF> frames = ThemePickerRules::cardFrames(450, 12, 100);
    QCOMPARE(frames.size(), 12);
    const double column = (450 - 20) / 3.0;
    // The first row starts 6 below the top, the same margin that height() counts again at the
    // bottom.
    QCOMPARE(frames[0], QRectF(0, 6, column, 100));
    QCOMPARE(frames[2], QRectF(2 * (column + 10), 6, column, 100));
    // Index 3 wraps to the second row, one card height of 100 plus a gap of 10 further down, at y
    // = 116.
    QCOMPARE(frames[3], QRectF(0, 6 + 110, column, 100));
    // The last card must end flush with the right edge: three columns of 143.33 and two gaps of 10
    // make 450.
    QCOMPARE(frames[11].right(), 450.0);
    // Twelve cards give 6 + 400 + 30 + 6 = 442. A thirteenth opens a fifth row and adds 110, which
    // makes 552.
    QCOMPARE(ThemePickerRules::height(450, 12, 100), 6 + 4 * 100 + 3 * 10 + 6.0);
    // A last row only partly filled still counts.
    QCOMPARE(ThemePickerRules::height(450, 13, 100), 6 + 5 * 100 + 4 * 10 + 6.0);
}

void tst_SettingsRules::cardTextsByTheme()
{
    QCOMPARE(ThemePickerRules::note(AppTheme::native), u"System, Light or Dark"_qs);
    for (const AppTheme theme : allCases<AppTheme>()) {
        // Themes without a palette, such as native, are skipped here, which is why native's note
        // is checked on its own above.
        if (const auto colours = palette(theme))
            QCOMPARE(ThemePickerRules::note(theme), colours->isDark ? u"Dark"_qs : u"Light"_qs);
    }
    QCOMPARE(ThemePickerRules::note(AppTheme::midnight), u"Dark"_qs);
    QCOMPARE(ThemePickerRules::note(AppTheme::paper), u"Light"_qs);
    QCOMPARE(ThemePickerRules::accessibleName(AppTheme::paper), u"Paper theme"_qs);
    QCOMPARE(ThemePickerRules::helpText(AppTheme::paper), u"Apply Paper to all Glimpsehold windows"_qs);
}

void tst_SettingsRules::previewColoursComeFromThePalette()
{
    // Dereferencing requires that paper has a palette; for native the optional is empty.
    const ThemePalette paper = *palette(AppTheme::paper);
    QCOMPARE(ThemePickerRules::previewColors(AppTheme::paper),
             (ThemePickerRules::PreviewColors{themeHexColor(paper.canvas), themeHexColor(paper.surface),
                                              themeHexColor(paper.accent), themeHexColor(paper.text)}));
    // Native follows the desktop's colours, light and dark alike.
    QCOMPARE(ThemePickerRules::previewColors(AppTheme::native),
             (ThemePickerRules::PreviewColors{SystemColors::windowBackground(), SystemColors::controlBackground(),
                                              SystemColors::accent(), SystemColors::label()}));
}

GLIMPSEHOLD_TEST_GUILESS_MAIN(tst_SettingsRules)
#include "tst_settingsrules.moc"
