/*
 * Checks how stored key codes translate to X11 key symbols, to key symbol names and to Qt key
 * events. The first test sweeps the whole code range and proves that codes and symbols pair up one
 * to one. The others are table-driven: a _data slot fills rows, and its partner fetches them and
 * makes a single call per row. Absence is part of the contract, so each table also has rows for
 * keys that must give no result.
 */
#include "models/KeyCodes.h"
#include "models/KeyMapping.h"

#include "ShortcutPrinting.h"
#include "TestMain.h"

#include <QTest>

#include <X11/keysym.h>

using namespace glimpsehold;
using M = KeyCombo::Modifiers;

// Qt Test calls a slot ending in _data before the slot of the same name without the suffix, then
// runs that slot once per row. Renaming one of the pair without the other cuts the test off from
// its rows.
class tst_KeyMapping : public QObject {
    Q_OBJECT
private slots:
    void everyNamedKeyHasOneKeySymbol();
    void keySymbols_data();
    void keySymbols();
    void keySymbolNames_data();
    void keySymbolNames();
    void qtKeys_data();
    void qtKeys();
};

void tst_KeyMapping::everyNamedKeyHasOneKeySymbol()
{
    QSet<quint32> symbols;
    // Codes 0 to 255 are swept rather than a list of known keys, so a key named in one table but
    // not given a symbol in the other fails here.
    for (quint32 code = 0; code < 256; ++code) {
        // A name starting with "Key " marks a code without a name of its own, and such a code must
        // have no symbol either.
        const bool named = !KeyCodes::name(code).startsWith(u"Key ");
        const auto symbol = KeyMapping::keySymbol(code);
        QCOMPARE(symbol.has_value(), named);
        if (!symbol)
            continue;
        // The way back must give the same code, and the set below catches two codes that share a
        // symbol.
        QCOMPARE(KeyMapping::keyCode(*symbol), code);
        QVERIFY2(!symbols.contains(*symbol), qPrintable(KeyCodes::name(code)));
        symbols.insert(*symbol);
    }
    // Pins the number of named keys. Adding or dropping a key means changing this count on
    // purpose.
    QCOMPARE(symbols.size(), 82);
}

void tst_KeyMapping::keySymbols_data()
{
    QTest::addColumn<quint32>("keySymbol");
    // Code 0 is a real key (the A key in qtKeys_data), so "none" needs a value outside the code
    // range.
    QTest::addColumn<int>("keyCode"); // -1: none
    QTest::newRow("s") << quint32(XK_s) << 1;
    // Both cases of a letter lead to one code; Shift is carried by the modifiers and not by the
    // key.
    QTest::newRow("S reads as s") << quint32(XK_S) << 1;
    QTest::newRow("return") << quint32(XK_Return) << 36;
    QTest::newRow("backspace") << quint32(XK_BackSpace) << 51;
    QTest::newRow("delete") << quint32(XK_Delete) << 117;
    QTest::newRow("insert is help") << quint32(XK_Insert) << 114;
    QTest::newRow("page up") << quint32(XK_Page_Up) << 116;
    QTest::newRow("grave") << quint32(XK_grave) << 50;
    QTest::newRow("F20") << quint32(XK_F20) << 90;
    // keys the stored model has no name for
    QTest::newRow("keypad 1") << quint32(XK_KP_1) << -1;
    QTest::newRow("super") << quint32(XK_Super_L) << -1;
    QTest::newRow("shifted symbol") << quint32(XK_exclam) << -1;
}

void tst_KeyMapping::keySymbols()
{
    QFETCH(quint32, keySymbol);
    QFETCH(int, keyCode);
    const auto code = KeyMapping::keyCode(keySymbol);
    QCOMPARE(code ? int(*code) : -1, keyCode);
}

void tst_KeyMapping::keySymbolNames_data()
{
    QTest::addColumn<QString>("name");
    // Here 0 can stand for "none", because keySymbolNames turns an empty optional into 0 with
    // value_or.
    QTest::addColumn<quint32>("keySymbol"); // 0: none
    QTest::newRow("letter") << u"t"_qs << quint32(XK_t);
    QTest::newRow("upper-case letter") << u"T"_qs << quint32(XK_t);
    QTest::newRow("space") << u"space"_qs << quint32(XK_space);
    // Page_Up and Prior are two X11 names for one symbol, so both rows expect the same value.
    QTest::newRow("Page_Up") << u"Page_Up"_qs << quint32(XK_Prior);
    QTest::newRow("Prior") << u"Prior"_qs << quint32(XK_Prior);
    QTest::newRow("Above_Tab") << u"Above_Tab"_qs << quint32(XK_grave);
    QTest::newRow("names are case-sensitive") << u"RETURN"_qs << 0u;
    QTest::newRow("media key") << u"XF86AudioMute"_qs << 0u;
    QTest::newRow("empty") << QString() << 0u;
}

void tst_KeyMapping::keySymbolNames()
{
    QFETCH(QString, name);
    QFETCH(quint32, keySymbol);
    QCOMPARE(KeyMapping::keySymbolNamed(name).value_or(0), keySymbol);
}

void tst_KeyMapping::qtKeys_data()
{
    QTest::addColumn<int>("qtKey");
    QTest::addColumn<Qt::KeyboardModifiers>("qtModifiers");
    QTest::addColumn<std::optional<KeyCombo>>("combo");
    // Shift is left out, since the default combination is expected to match without it.
    const auto all = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    // ⌘ is Ctrl, ⌃ is Super (Meta), ⌥ is Alt
    QTest::newRow("default") << int(Qt::Key_S) << Qt::KeyboardModifiers(all)
                             << std::optional(KeyCombo::defaultCapture());
    // The expected code 0 shows that a zero code must not be taken for "no key".
    QTest::newRow("shift") << int(Qt::Key_A) << Qt::KeyboardModifiers(Qt::ShiftModifier)
                           << std::optional(KeyCombo{0, M::shift});
    QTest::newRow("escape") << int(Qt::Key_Escape) << Qt::KeyboardModifiers()
                            << std::optional(KeyCombo{53, M()});
    QTest::newRow("F20") << int(Qt::Key_F20) << Qt::KeyboardModifiers(Qt::MetaModifier)
                         << std::optional(KeyCombo{90, M::control});
    // a shifted symbol is its key with ⇧, whether or not Shift is reported
    QTest::newRow("exclam with shift") << int(Qt::Key_Exclam) << Qt::KeyboardModifiers(Qt::ShiftModifier | Qt::ControlModifier)
                                       << std::optional(KeyCombo{18, M::shift | M::command});
    // Shift is added from the symbol itself: Meta alone gives control, and the exclamation mark
    // adds shift, for code 18 with both.
    QTest::newRow("exclam alone") << int(Qt::Key_Exclam) << Qt::KeyboardModifiers(Qt::MetaModifier)
                                  << std::optional(KeyCombo{18, M::shift | M::control});
    // Qt reports Shift+Tab as Key_Backtab, a key of its own, so it has to be led back to Tab's
    // code 48 with shift.
    QTest::newRow("backtab") << int(Qt::Key_Backtab) << Qt::KeyboardModifiers(Qt::ShiftModifier | Qt::ControlModifier)
                             << std::optional(KeyCombo{48, M::shift | M::command});
    QTest::newRow("tilde") << int(Qt::Key_AsciiTilde) << Qt::KeyboardModifiers(Qt::ControlModifier)
                           << std::optional(KeyCombo{50, M::shift | M::command});
    // keys with no stored code
    QTest::newRow("keypad 1") << int(Qt::Key_1) << Qt::KeyboardModifiers(Qt::KeypadModifier | Qt::ControlModifier)
                              << std::optional<KeyCombo>();
    // A modifier pressed by itself is no combination, even though Qt reports both a key and a
    // modifier for it.
    QTest::newRow("control alone") << int(Qt::Key_Control) << Qt::KeyboardModifiers(Qt::ControlModifier)
                                   << std::optional<KeyCombo>();
    QTest::newRow("super alone") << int(Qt::Key_Super_L) << Qt::KeyboardModifiers(Qt::MetaModifier)
                                 << std::optional<KeyCombo>();
    QTest::newRow("volume") << int(Qt::Key_VolumeUp) << Qt::KeyboardModifiers(Qt::ControlModifier)
                            << std::optional<KeyCombo>();
}

void tst_KeyMapping::qtKeys()
{
    QFETCH(int, qtKey);
    QFETCH(Qt::KeyboardModifiers, qtModifiers);
    QFETCH(std::optional<KeyCombo>, combo);
    QCOMPARE(KeyMapping::combo(qtKey, qtModifiers), combo);
}

GLIMPSEHOLD_TEST_GUILESS_MAIN(tst_KeyMapping)
#include "tst_keymapping.moc"
