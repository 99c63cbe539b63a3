/*
 * Gives keys a display name by their numeric code and lists the codes that count as modifiers.
 * namedKeys is the one source of names: names() turns it into a hash table and name() looks codes
 * up there, so a new key needs just one more entry. Neither table changes once it is built.
 */
#include "models/KeyCodes.h"

#include <QHash>

namespace glimpsehold::KeyCodes {

namespace {

struct Named {
    quint32 code;
    // Points to a string literal, so an entry owns nothing and the array can be constexpr.
    const char16_t *name;
};

// Each code must occur once: QHash::insert() replaces an existing value, so the later of two
// entries would win silently.
constexpr Named namedKeys[] = {
    // letters
    {0, u"A"}, {1, u"S"}, {2, u"D"}, {3, u"F"}, {4, u"H"}, {5, u"G"}, {6, u"Z"}, {7, u"X"},
    {8, u"C"}, {9, u"V"}, {11, u"B"}, {12, u"Q"}, {13, u"W"}, {14, u"E"}, {15, u"R"},
    {16, u"Y"}, {17, u"T"}, {31, u"O"}, {32, u"U"}, {34, u"I"}, {35, u"P"}, {37, u"L"},
    {38, u"J"}, {40, u"K"}, {45, u"N"}, {46, u"M"},
    // digits
    {18, u"1"}, {19, u"2"}, {20, u"3"}, {21, u"4"}, {22, u"6"}, {23, u"5"}, {25, u"9"},
    {26, u"7"}, {28, u"8"}, {29, u"0"},
    // punctuation
    {24, u"="}, {27, u"-"}, {30, u"]"}, {33, u"["}, {39, u"'"}, {41, u";"}, {42, u"\\"},
    {43, u","}, {44, u"/"}, {47, u"."}, {50, u"`"},
    // named keys
    {36, u"↩"}, {48, u"⇥"}, {49, u"Space"}, {51, u"⌫"}, {53, u"⎋"}, {114, u"Help"},
    {115, u"↖"}, {116, u"⇞"}, {117, u"⌦"}, {119, u"↘"}, {121, u"⇟"}, {123, u"←"},
    {124, u"→"}, {125, u"↓"}, {126, u"↑"},
    // function keys
    {122, u"F1"}, {120, u"F2"}, {99, u"F3"}, {118, u"F4"}, {96, u"F5"}, {97, u"F6"},
    {98, u"F7"}, {100, u"F8"}, {101, u"F9"}, {109, u"F10"}, {103, u"F11"}, {111, u"F12"},
    {105, u"F13"}, {107, u"F14"}, {113, u"F15"}, {106, u"F16"}, {64, u"F17"}, {79, u"F18"},
    {80, u"F19"}, {90, u"F20"},
};

// Built once, on first use; function-local statics are thread-safe.
const QHash<quint32, QString> &names()
{
    static const QHash<quint32, QString> table = [] {
        QHash<quint32, QString> built;
        for (const Named &entry : namedKeys)
            built.insert(entry.code, QString::fromUtf16(entry.name));
        return built;
    }();
    return table;
}

} // namespace

const QSet<quint32> &modifierKeys()
{
    static const QSet<quint32> keys = [] {
        QSet<quint32> built;
        // Both ends are included, which makes ten codes. None of them is in namedKeys, so name(54)
        // gives "Key 54".
        for (quint32 code = 54; code <= 63; ++code)
            built.insert(code);
        return built;
    }();
    return keys;
}

QString name(quint32 keyCode)
{
    const auto found = names().constFind(keyCode);
    return found != names().cend() ? *found : u"Key "_qs + QString::number(keyCode);
}

} // namespace glimpsehold::KeyCodes
