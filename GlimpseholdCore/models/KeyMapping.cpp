/*
 * Translates keys between stored codes, X key symbols, symbol names and Qt keys. The constant
 * arrays are the source; tables() turns them into hashes that the public look-ups share and never
 * change afterwards. A symbol name leads to a key symbol first, and keyCode() then takes that
 * symbol to the stored code. A Qt key press goes through combo(), which joins the code it finds
 * with the modifiers translated by modifiers(). A key that no table holds comes back as an empty
 * optional.
 */
#include "models/KeyMapping.h"

#include <X11/keysym.h>

#include <QHash>

namespace glimpsehold::KeyMapping {

namespace {

// One key in its four forms. Each column serves as the key of a hash in tables(), so a value
// repeated in any column would overwrite the entry of the earlier row.
struct Row {
    quint32 code;
    quint32 keySymbol;
    const char *symbolName;
    int qtKey;
};

// Every key that has a name in KeyCodes, once.
constexpr Row rows[] = {
    // letters
    {0, XK_a, "a", Qt::Key_A}, {1, XK_s, "s", Qt::Key_S}, {2, XK_d, "d", Qt::Key_D},
    {3, XK_f, "f", Qt::Key_F}, {4, XK_h, "h", Qt::Key_H}, {5, XK_g, "g", Qt::Key_G},
    {6, XK_z, "z", Qt::Key_Z}, {7, XK_x, "x", Qt::Key_X}, {8, XK_c, "c", Qt::Key_C},
    {9, XK_v, "v", Qt::Key_V}, {11, XK_b, "b", Qt::Key_B}, {12, XK_q, "q", Qt::Key_Q},
    {13, XK_w, "w", Qt::Key_W}, {14, XK_e, "e", Qt::Key_E}, {15, XK_r, "r", Qt::Key_R},
    {16, XK_y, "y", Qt::Key_Y}, {17, XK_t, "t", Qt::Key_T}, {31, XK_o, "o", Qt::Key_O},
    {32, XK_u, "u", Qt::Key_U}, {34, XK_i, "i", Qt::Key_I}, {35, XK_p, "p", Qt::Key_P},
    {37, XK_l, "l", Qt::Key_L}, {38, XK_j, "j", Qt::Key_J}, {40, XK_k, "k", Qt::Key_K},
    {45, XK_n, "n", Qt::Key_N}, {46, XK_m, "m", Qt::Key_M},
    // digits
    {18, XK_1, "1", Qt::Key_1}, {19, XK_2, "2", Qt::Key_2}, {20, XK_3, "3", Qt::Key_3},
    {21, XK_4, "4", Qt::Key_4}, {22, XK_6, "6", Qt::Key_6}, {23, XK_5, "5", Qt::Key_5},
    {25, XK_9, "9", Qt::Key_9}, {26, XK_7, "7", Qt::Key_7}, {28, XK_8, "8", Qt::Key_8},
    {29, XK_0, "0", Qt::Key_0},
    // punctuation
    {24, XK_equal, "equal", Qt::Key_Equal}, {27, XK_minus, "minus", Qt::Key_Minus},
    {30, XK_bracketright, "bracketright", Qt::Key_BracketRight},
    {33, XK_bracketleft, "bracketleft", Qt::Key_BracketLeft},
    {39, XK_apostrophe, "apostrophe", Qt::Key_Apostrophe},
    {41, XK_semicolon, "semicolon", Qt::Key_Semicolon},
    {42, XK_backslash, "backslash", Qt::Key_Backslash}, {43, XK_comma, "comma", Qt::Key_Comma},
    {44, XK_slash, "slash", Qt::Key_Slash}, {47, XK_period, "period", Qt::Key_Period},
    {50, XK_grave, "grave", Qt::Key_QuoteLeft},
    // named keys; Help sits where a PC keyboard has Insert
    {36, XK_Return, "Return", Qt::Key_Return}, {48, XK_Tab, "Tab", Qt::Key_Tab},
    {49, XK_space, "space", Qt::Key_Space}, {51, XK_BackSpace, "BackSpace", Qt::Key_Backspace},
    {53, XK_Escape, "Escape", Qt::Key_Escape}, {114, XK_Insert, "Insert", Qt::Key_Insert},
    {115, XK_Home, "Home", Qt::Key_Home}, {116, XK_Prior, "Prior", Qt::Key_PageUp},
    {117, XK_Delete, "Delete", Qt::Key_Delete}, {119, XK_End, "End", Qt::Key_End},
    {121, XK_Next, "Next", Qt::Key_PageDown}, {123, XK_Left, "Left", Qt::Key_Left},
    {124, XK_Right, "Right", Qt::Key_Right}, {125, XK_Down, "Down", Qt::Key_Down},
    {126, XK_Up, "Up", Qt::Key_Up},
    // function keys
    {122, XK_F1, "F1", Qt::Key_F1}, {120, XK_F2, "F2", Qt::Key_F2}, {99, XK_F3, "F3", Qt::Key_F3},
    {118, XK_F4, "F4", Qt::Key_F4}, {96, XK_F5, "F5", Qt::Key_F5}, {97, XK_F6, "F6", Qt::Key_F6},
    {98, XK_F7, "F7", Qt::Key_F7}, {100, XK_F8, "F8", Qt::Key_F8}, {101, XK_F9, "F9", Qt::Key_F9},
    {109, XK_F10, "F10", Qt::Key_F10}, {103, XK_F11, "F11", Qt::Key_F11},
    {111, XK_F12, "F12", Qt::Key_F12}, {105, XK_F13, "F13", Qt::Key_F13},
    {107, XK_F14, "F14", Qt::Key_F14}, {113, XK_F15, "F15", Qt::Key_F15},
    {106, XK_F16, "F16", Qt::Key_F16}, {64, XK_F17, "F17", Qt::Key_F17},
    {79, XK_F18, "F18", Qt::Key_F18}, {80, XK_F19, "F19", Qt::Key_F19},
    {90, XK_F20, "F20", Qt::Key_F20},
};

// A further name for a symbol that `rows` already holds. XK_Page_Up has the same value as
// XK_Prior, so "Page_Up" still leads to code 116 through keyCode().
struct Alias {
    const char *symbolName;
    quint32 keySymbol;
};

// Other names desktop settings use for the same keys.
constexpr Alias aliases[] = {
    {"Page_Up", XK_Page_Up}, {"Page_Down", XK_Page_Down}, {"quoteright", XK_apostrophe},
    {"quoteleft", XK_grave},
    {"Above_Tab", XK_grave}, // GNOME's name for the key above Tab
};

// Ties a shifted symbol to the code of the key that carries it, such as "!" to 18, the code of
// "1". The code must be one used in `rows`, or the resulting combo would have no key symbol.
struct Shifted {
    int qtKey;
    quint32 code;
};

// What Qt reports for a key pressed with Shift on the US layout.
constexpr Shifted shiftedSymbols[] = {
    {Qt::Key_Exclam, 18}, {Qt::Key_At, 19}, {Qt::Key_NumberSign, 20}, {Qt::Key_Dollar, 21},
    {Qt::Key_Percent, 23}, {Qt::Key_AsciiCircum, 22}, {Qt::Key_Ampersand, 26},
    {Qt::Key_Asterisk, 28}, {Qt::Key_ParenLeft, 25}, {Qt::Key_ParenRight, 29},
    {Qt::Key_Underscore, 27}, {Qt::Key_Plus, 24}, {Qt::Key_BraceLeft, 33},
    {Qt::Key_BraceRight, 30}, {Qt::Key_Bar, 42}, {Qt::Key_Colon, 41}, {Qt::Key_QuoteDbl, 39},
    {Qt::Key_Less, 43}, {Qt::Key_Greater, 47}, {Qt::Key_Question, 44},
    {Qt::Key_AsciiTilde, 50}, {Qt::Key_Backtab, 48},
};

// The shifted Qt keys have a hash of their own because a match there tells combo() to add shift,
// which a match in codeByQtKey does not.
struct Tables {
    QHash<quint32, quint32> symbolByCode;
    QHash<quint32, quint32> codeBySymbol;
    QHash<QString, quint32> symbolByName;
    QHash<int, quint32> codeByQtKey;
    QHash<int, quint32> codeByShiftedQtKey;
};

// Built once, on first use; function-local statics are thread-safe.
const Tables &tables()
{
    static const Tables built = [] {
        Tables tables;
        for (const Row &row : rows) {
            tables.symbolByCode.insert(row.code, row.keySymbol);
            tables.codeBySymbol.insert(row.keySymbol, row.code);
            tables.symbolByName.insert(QString::fromLatin1(row.symbolName), row.keySymbol);
            tables.codeByQtKey.insert(row.qtKey, row.code);
        }
        // Aliases go only into the name table. The symbol-to-code direction needs no entry for
        // them, since their symbols came in with the rows.
        for (const Alias &alias : aliases)
            tables.symbolByName.insert(QString::fromLatin1(alias.symbolName), alias.keySymbol);
        for (const Shifted &shifted : shiftedSymbols)
            tables.codeByShiftedQtKey.insert(shifted.qtKey, shifted.code);
        return tables;
    }();
    return built;
}

// Returns a copy of the value, so callers hold nothing that points into the hash. An absent key
// gives nullopt, which keeps it apart from code 0, the valid code of the A key.
template <typename Key>
std::optional<quint32> lookUp(const QHash<Key, quint32> &table, const Key &key)
{
    const auto found = table.constFind(key);
    return found != table.cend() ? std::optional(*found) : std::nullopt;
}

} // namespace

std::optional<quint32> keySymbol(quint32 keyCode)
{
    return lookUp(tables().symbolByCode, keyCode);
}

std::optional<quint32> keyCode(quint32 keySymbol)
{
    // The table holds only lower-case letter symbols, so capitals are moved down by the fixed
    // distance between the two ranges: XK_T (0x54) becomes XK_t (0x74), which gives code 17.
    // Symbols outside A to Z are looked up as they are, so XK_exclam finds nothing.
    if (keySymbol >= XK_A && keySymbol <= XK_Z)
        keySymbol += XK_a - XK_A;
    return lookUp(tables().codeBySymbol, keySymbol);
}

std::optional<quint32> keySymbolNamed(QStringView name)
{
    // A single letter names the key in either case ("T" as "t").
    if (name.size() == 1 && name.front().isUpper())
        return lookUp(tables().symbolByName, name.toString().toLower());
    // Longer names must match in case as well: "F5" and "Page_Up" are found, "page_up" is not.
    return lookUp(tables().symbolByName, name.toString());
}

// Ctrl and Super swap places with the names a reader might expect: Qt's Control sets `command` and
// Qt's Meta sets `control`. Ctrl+Super held together therefore gives rawValue 1 | 8 = 9. The X11
// side has to follow the same pairing, or a recorded shortcut would register with other modifiers.
KeyCombo::Modifiers modifiers(Qt::KeyboardModifiers qtModifiers)
{
    using Modifiers = KeyCombo::Modifiers;
    Modifiers result;
    if (qtModifiers & Qt::ControlModifier)
        result.insert(Modifiers::command);
    if (qtModifiers & Qt::MetaModifier)
        result.insert(Modifiers::control);
    if (qtModifiers & Qt::AltModifier)
        result.insert(Modifiers::option);
    if (qtModifiers & Qt::ShiftModifier)
        result.insert(Modifiers::shift);
    return result;
}

// Tries the plain keys first and the shifted symbols second. Ctrl+Shift+1 may arrive as
// Key_Exclam; it is not in the first table, the second gives code 18, and the result is the "1"
// key with command and shift. Modifier keys pressed alone are in neither table and give nullopt.
std::optional<KeyCombo> combo(int qtKey, Qt::KeyboardModifiers qtModifiers)
{
    // Keypad keys report the same Qt keys as the main block but are other keys.
    if (qtModifiers & Qt::KeypadModifier)
        return std::nullopt;
    KeyCombo::Modifiers held = modifiers(qtModifiers);
    if (const auto code = lookUp(tables().codeByQtKey, qtKey))
        return KeyCombo{*code, held};
    if (const auto code = lookUp(tables().codeByShiftedQtKey, qtKey)) {
        // The symbol itself implies Shift, so the bit is set even when the event's modifiers lack
        // it. Inserting it twice changes nothing.
        held.insert(KeyCombo::Modifiers::shift);
        return KeyCombo{*code, held};
    }
    return std::nullopt;
}

} // namespace glimpsehold::KeyMapping
