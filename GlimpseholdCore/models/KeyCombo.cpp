/*
 * Builds and words keyboard shortcuts from one table that pairs each modifier with its event flag,
 * its glyph and its Linux name. Event flags become stored modifier bits here, and those bits
 * become either glyph text or plus-joined Linux text. The glyph text follows the table's row
 * order, while the Linux text follows its own order and fetches names through bitsOf().
 */
#include "models/KeyCombo.h"

#include "models/KeyCodes.h"


#include <stdexcept>

namespace glimpsehold {

namespace {

using Modifiers = KeyCombo::Modifiers;

struct ModifierBits {
    Modifiers member;
    quint64 eventFlag;
    const char16_t *symbol;
    const char16_t *linuxName;
};

// Listed in the order the glyphs are shown: control, option, shift, command.
constexpr ModifierBits modifierBits[] = {
    {Modifiers::control, 0x40000, u"⌃", u"Super"},
    {Modifiers::option, 0x80000, u"⌥", u"Alt"},
    {Modifiers::shift, 0x20000, u"⇧", u"Shift"},
    {Modifiers::command, 0x100000, u"⌘", u"Ctrl"},
};

// The Linux desktop orders them Ctrl, Alt, Shift, Super.
constexpr Modifiers linuxOrder[] = {Modifiers::command, Modifiers::option, Modifiers::shift,
                                    Modifiers::control};

// The comparison is on the whole value, so `member` must be exactly one modifier. A combined or
// empty set matches no row and reaches Q_UNREACHABLE, which is undefined behaviour; label() passes
// single members from linuxOrder.
const ModifierBits &bitsOf(Modifiers member)
{
    for (const ModifierBits &bits : modifierBits) {
        if (bits.member == member)
            return bits;
    }
    Q_UNREACHABLE();
}

// The names a PC keyboard prints where the glyph would mean nothing.
QString linuxKeyName(quint32 keyCode)
{
    switch (keyCode) {
    case 36: return u"Enter"_qs;
    case 48: return u"Tab"_qs;
    case 49: return u"Space"_qs;
    case 51: return u"Backspace"_qs;
    case 53: return u"Esc"_qs;
    case 114: return u"Insert"_qs; // the Help key sits where a PC keyboard has Insert
    case 115: return u"Home"_qs;
    case 116: return u"PgUp"_qs;
    case 117: return u"Delete"_qs;
    case 119: return u"End"_qs;
    case 121: return u"PgDown"_qs;
    default: return KeyCodes::name(keyCode);
    }
}

} // namespace

// Event flags and stored bits are different numberings: 0xC0000 matches the control and option
// rows and gives rawValue 8 | 4 = 12.
Modifiers Modifiers::fromEventFlags(quint64 flags)
{
    Modifiers result;
    for (const ModifierBits &bits : modifierBits) {
        if (flags & bits.eventFlag)
            result.insert(bits.member);
    }
    return result;
}

QString Modifiers::symbols() const
{
    QString text;
    for (const ModifierBits &bits : modifierBits) {
        if (contains(bits.member))
            text += QString::fromUtf16(bits.symbol);
    }
    return text;
}

KeyCombo KeyCombo::defaultCapture()
{
    return {KeyCodes::s, {Modifiers::control, Modifiers::option, Modifiers::command}};
}

QString KeyCombo::displayString() const
{
    return modifiers.symbols() + KeyCodes::name(keyCode);
}

QString KeyCombo::label() const
{
    QStringList parts;
    for (const Modifiers member : linuxOrder) {
        if (modifiers.contains(member))
            parts.append(QString::fromUtf16(bitsOf(member).linuxName));
    }
    // The key comes last, so a combo without modifiers reads as the bare key name, with no plus
    // sign.
    parts.append(linuxKeyName(keyCode));
    return parts.join(u'+');
}

} // namespace glimpsehold
