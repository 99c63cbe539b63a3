/*
 * Checks a keyboard shortcut from its stored numbers to its readable text and its JSON form. A
 * KeyCombo is a key code plus a set of modifier bits; the tests feed it raw numbers, read both
 * text styles, convert event flags into the bits and pass values through toJson() and fromJson().
 * One rule links these parts: unknown modifier bits are hidden in text but kept in storage and in
 * comparison. Input that can't be stored exactly is refused with an exception.
 */
#include "models/KeyCodes.h"
#include "models/KeyCombo.h"
#include "persistence/KeyComboCoding.h"
#include "persistence/LibraryCodingError.h"

#include "ShortcutPrinting.h"
#include "TestMain.h"

#include <QJsonDocument>
#include <QTest>

#include <stdexcept>

using namespace glimpsehold;
using M = KeyCombo::Modifiers;

class tst_KeyCombo : public QObject {
    Q_OBJECT
private slots:
    void defaultCapture();
    void text_data();
    void text();
    void namesCoverEightyTwoKeysButNoModifierKey();
    void eventFlags_data();
    void eventFlags();
    void unknownModifierBitsShowNothing();
    void setOperations();
    void jsonRoundTrip_data();
    void jsonRoundTrip();
    void jsonEncoding();
    void jsonRefused_data();
    void jsonRefused();
};

void tst_KeyCombo::defaultCapture()
{
    const KeyCombo combo = KeyCombo::defaultCapture();
    QCOMPARE(combo.keyCode, 1u);
    // 13 is 8 + 4 + 1: control, option and command.
    QCOMPARE(combo.modifiers.rawValue, 13u);
    QCOMPARE(combo.displayString(), u"⌃⌥⌘S"_qs);
    QCOMPARE(combo.label(), u"Ctrl+Alt+Super+S"_qs);
}

void tst_KeyCombo::text_data()
{
    // The bits are 1 command, 2 shift, 4 option and 8 control. The label renames two of them, so
    // command reads Ctrl and control reads Super, and 8 alone gives "⌃" as a glyph but "Super" in
    // words.
    QTest::addColumn<quint32>("keyCode");
    QTest::addColumn<quint32>("modifiers");
    QTest::addColumn<QString>("display"); // glyphs: logs and the stored model
    QTest::addColumn<QString>("label");   // what a person reads on Linux
    // glyphs always ⌃⌥⇧⌘; the Linux label always Ctrl, Alt, Shift, Super
    QTest::newRow("all four") << 0u << 15u << u"⌃⌥⇧⌘A"_qs << u"Ctrl+Alt+Shift+Super+A"_qs;
    QTest::newRow("no modifier") << 49u << 0u << u"Space"_qs << u"Space"_qs;
    // 29 is 16 + 13; the bit worth 16 has no name and leaves both texts as they are for 13.
    QTest::newRow("unknown bits") << 1u << 29u << u"⌃⌥⌘S"_qs << u"Ctrl+Alt+Super+S"_qs;
    // keys a PC keyboard names in words
    QTest::newRow("return") << 36u << 1u << u"⌘↩"_qs << u"Ctrl+Enter"_qs;
    QTest::newRow("delete") << 51u << 3u << u"⇧⌘⌫"_qs << u"Ctrl+Shift+Backspace"_qs;
    QTest::newRow("escape") << 53u << 5u << u"⌥⌘⎋"_qs << u"Ctrl+Alt+Esc"_qs;
    QTest::newRow("forward delete") << 117u << 8u << u"⌃⌦"_qs << u"Super+Delete"_qs;
    QTest::newRow("tab") << 48u << 1u << u"⌘⇥"_qs << u"Ctrl+Tab"_qs;
    // The two styles can name one key differently: code 114 is Help in glyph text and Insert in
    // the label.
    QTest::newRow("help") << 114u << 1u << u"⌘Help"_qs << u"Ctrl+Insert"_qs;
    QTest::newRow("home") << 115u << 1u << u"⌘↖"_qs << u"Ctrl+Home"_qs;
    QTest::newRow("end") << 119u << 1u << u"⌘↘"_qs << u"Ctrl+End"_qs;
    QTest::newRow("page up") << 116u << 1u << u"⌘⇞"_qs << u"Ctrl+PgUp"_qs;
    QTest::newRow("page down") << 121u << 1u << u"⌘⇟"_qs << u"Ctrl+PgDown"_qs;
    // the rest show the key's own character or name
    QTest::newRow("backslash") << 42u << 1u << u"⌘\\"_qs << u"Ctrl+\\"_qs;
    QTest::newRow("grave") << 50u << 1u << u"⌘`"_qs << u"Ctrl+`"_qs;
    QTest::newRow("arrow") << 123u << 1u << u"⌘←"_qs << u"Ctrl+←"_qs;
    QTest::newRow("F5") << 96u << 0u << u"F5"_qs << u"F5"_qs;
    QTest::newRow("F20") << 90u << 8u << u"⌃F20"_qs << u"Super+F20"_qs;
    // codes without a name
    QTest::newRow("code 10") << 10u << 0u << u"Key 10"_qs << u"Key 10"_qs;
    QTest::newRow("code 200") << 200u << 1u << u"⌘Key 200"_qs << u"Ctrl+Key 200"_qs;
    // A modifier's own key code has no name, so it falls back to its number like an unknown code.
    QTest::newRow("modifier key") << 55u << 1u << u"⌘Key 55"_qs << u"Ctrl+Key 55"_qs;
}

void tst_KeyCombo::text()
{
    QFETCH(quint32, keyCode);
    QFETCH(quint32, modifiers);
    QFETCH(QString, display);
    QFETCH(QString, label);
    const KeyCombo combo{keyCode, M(modifiers)};
    QCOMPARE(combo.displayString(), display);
    QCOMPARE(combo.label(), label);
}

void tst_KeyCombo::namesCoverEightyTwoKeysButNoModifierKey()
{
    int named = 0;
    for (quint32 code = 0; code < 256; ++code) {
        // "Key " at the start marks the numbered fallback, so counting names without it counts the
        // named keys. A real name starting that way would be missed.
        if (!KeyCodes::name(code).startsWith(u"Key "))
            ++named;
    }
    QCOMPARE(named, 82);
    QCOMPARE(KeyCodes::modifierKeys().size(), 10);
    // Codes 54 to 63 are ten values, and the set holds ten, so together the checks prove that it
    // contains exactly this range.
    for (quint32 code = 54; code <= 63; ++code) {
        QVERIFY(KeyCodes::modifierKeys().contains(code));
        QCOMPARE(KeyCodes::name(code), u"Key "_qs + QString::number(code));
    }
}

void tst_KeyCombo::eventFlags_data()
{
    QTest::addColumn<quint64>("flags");
    QTest::addColumn<quint32>("modifiers");
    QTest::newRow("caps lock alone") << quint64(0x10000) << 0u;
    QTest::newRow("function alone") << quint64(0x800000) << 0u;
    // The flags stand in another order than the modifier bits: shifted down by 17 this value would
    // be 10, not 9. Each flag therefore has to be mapped by itself.
    QTest::newRow("control and command") << quint64(0x140000) << 9u;
    // Caps lock, function and the two other extra bits must be dropped, leaving 8 + 4 + 2 + 1 =
    // 15.
    QTest::newRow("all four with noise") << quint64(0x1F0000 | 0x800000 | 0x200000 | 0x1) << 15u;
}

void tst_KeyCombo::eventFlags()
{
    QFETCH(quint64, flags);
    QFETCH(quint32, modifiers);
    QCOMPARE(M::fromEventFlags(flags).rawValue, modifiers);
}

void tst_KeyCombo::unknownModifierBitsShowNothing()
{
    QCOMPARE(M(16).symbols(), QString());
    QCOMPARE(M(29).symbols(), M(13).symbols());
}

void tst_KeyCombo::setOperations()
{
    M held{M::control, M::command};
    QCOMPARE(held.rawValue, 9u);
    QVERIFY(held.contains(M::command) && !held.contains(M::shift));
    QVERIFY(M(M::command).isSubset(held));
    // Shift and option make 6, which shares no bit with 9.
    QVERIFY(held.isDisjoint(M::shift | M::option));
    QCOMPARE((held ^ M::command), M::control);
    // insert() and remove() change the set in place: 9 becomes 11 with shift, then 3 without
    // control.
    held.insert(M::shift);
    held.remove(M::control);
    QCOMPARE(held, M::shift | M::command);
    QVERIFY(M().isEmpty());
}

void tst_KeyCombo::jsonRoundTrip_data()
{
    QTest::addColumn<KeyCombo>("combo");
    QTest::newRow("default") << KeyCombo::defaultCapture();
    QTest::newRow("unknown bits kept") << KeyCombo{1, M(29)};
    // These values exceed a signed 32-bit integer, so they would be damaged if either direction
    // went through int.
    QTest::newRow("largest values") << KeyCombo{0xFFFFFFFFu, M(0xFFFFFFFFu)};
    QTest::newRow("zero") << KeyCombo{0, M()};
}

void tst_KeyCombo::jsonRoundTrip()
{
    QFETCH(KeyCombo, combo);
    // Going through bytes instead of handing the object straight back also covers how the numbers
    // are written and parsed.
    const QByteArray data = QJsonDocument(toJson(combo)).toJson(QJsonDocument::Compact);
    QCOMPARE(fromJson<KeyCombo>(QJsonDocument::fromJson(data).object()), combo);
}

void tst_KeyCombo::jsonEncoding()
{
    // QJsonObject keeps its keys sorted, which makes an exact comparison of the bytes dependable.
    QCOMPARE(QJsonDocument(toJson(KeyCombo::defaultCapture())).toJson(QJsonDocument::Compact),
             QByteArray(R"({"keyCode":1,"modifiers":13})"));
    // members in any order; extra bits make it another combination
    const auto decoded = fromJson<KeyCombo>(QJsonDocument::fromJson(R"({"modifiers":29,"keyCode":1})").object());
    QCOMPARE(decoded, (KeyCombo{1, M(29)}));
    // Both combinations display the same text, yet they must stay different, so comparing texts
    // can't replace comparing values.
    QVERIFY(decoded != KeyCombo::defaultCapture());
}

void tst_KeyCombo::jsonRefused_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("no keyCode") << QByteArray(R"({"modifiers":13})");
    // A missing member is refused, not read as 0, which would be a valid set without modifiers.
    QTest::newRow("no modifiers") << QByteArray(R"({"keyCode":1})");
    QTest::newRow("text") << QByteArray(R"({"keyCode":"1","modifiers":13})");
    QTest::newRow("null") << QByteArray(R"({"keyCode":1,"modifiers":null})");
    QTest::newRow("negative") << QByteArray(R"({"keyCode":-1,"modifiers":13})");
    // Converting to an integer would quietly turn 1.5 into 1, a different key.
    QTest::newRow("fraction") << QByteArray(R"({"keyCode":1.5,"modifiers":13})");
    // 4294967296 is one past the largest value, and cutting it to 32 bits would give 0.
    QTest::newRow("past 32 bits") << QByteArray(R"({"keyCode":1,"modifiers":4294967296})");
}

void tst_KeyCombo::jsonRefused()
{
    QFETCH(QByteArray, json);
    // Each text is valid JSON, so the refusal comes from the members and not from the parser.
    // Another exception type would fail the test as well.
    QVERIFY_THROWS_EXCEPTION(LibraryCodingError,
                             fromJson<KeyCombo>(QJsonDocument::fromJson(json).object()));
}

GLIMPSEHOLD_TEST_GUILESS_MAIN(tst_KeyCombo)
#include "tst_keycombo.moc"
