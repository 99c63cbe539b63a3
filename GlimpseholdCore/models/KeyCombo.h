#pragma once

#include "models/Coding.h"

#include <QHashFunctions>
#include <QMetaType>
#include <QString>

#include <initializer_list>

namespace glimpsehold {

/// A global shortcut: one key and the modifier keys held with it. The key code
/// and the modifier bits are the stored form (the stored key positions of the
/// ANSI layout and the stored modifier bits, kept so that stored shortcuts
/// read back); KeyMapping translates them at the X11 and Qt edge.
struct KeyCombo {
    /// An option set over the stored raw bits. Unknown bits are kept: they
    /// survive storage and count for equality, but show and register as nothing.
    struct Modifiers {
        quint32 rawValue = 0;

        static const Modifiers command; // Ctrl on Linux
        static const Modifiers shift;
        static const Modifiers option;  // Alt
        static const Modifiers control; // Super

        constexpr Modifiers() = default;
        constexpr explicit Modifiers(quint32 raw) : rawValue(raw) {}
        constexpr Modifiers(std::initializer_list<Modifiers> members)
        {
            for (const Modifiers member : members)
                rawValue |= member.rawValue;
        }

        /// From a keyboard event's flag word; only the four modifier bits count.
        [[nodiscard]] static Modifiers fromEventFlags(quint64 flags);
        /// ⌃ ⌥ ⇧ ⌘, in that order, for the members present.
        [[nodiscard]] QString symbols() const;

        [[nodiscard]] constexpr bool isEmpty() const { return rawValue == 0; }
        [[nodiscard]] constexpr bool contains(Modifiers other) const
        {
            return (rawValue & other.rawValue) == other.rawValue;
        }
        [[nodiscard]] constexpr bool isDisjoint(Modifiers other) const
        {
            return (rawValue & other.rawValue) == 0;
        }
        [[nodiscard]] constexpr bool isSubset(Modifiers other) const { return other.contains(*this); }
        constexpr void insert(Modifiers other) { rawValue |= other.rawValue; }
        constexpr void remove(Modifiers other) { rawValue &= ~other.rawValue; }

        friend constexpr Modifiers operator|(Modifiers a, Modifiers b) { return Modifiers(a.rawValue | b.rawValue); }
        friend constexpr Modifiers operator&(Modifiers a, Modifiers b) { return Modifiers(a.rawValue & b.rawValue); }
        friend constexpr Modifiers operator^(Modifiers a, Modifiers b) { return Modifiers(a.rawValue ^ b.rawValue); }
        friend constexpr bool operator==(Modifiers, Modifiers) = default;
    };

    quint32 keyCode = 0;
    Modifiers modifiers;

    /// ⌃⌥⌘S: Ctrl+Alt+Super+S on Linux.
    [[nodiscard]] static KeyCombo defaultCapture();

    /// The modifier glyphs followed by the key's name (⌃⌥⌘S).
    [[nodiscard]] QString displayString() const;
    /// What a person reads and the log prints: "Ctrl+Alt+Super+S". The one
    /// place shortcut text is worded for the Linux desktop.
    [[nodiscard]] QString label() const;

    friend bool operator==(const KeyCombo &, const KeyCombo &) = default;
};

inline constexpr KeyCombo::Modifiers KeyCombo::Modifiers::command(1);
inline constexpr KeyCombo::Modifiers KeyCombo::Modifiers::shift(2);
inline constexpr KeyCombo::Modifiers KeyCombo::Modifiers::option(4);
inline constexpr KeyCombo::Modifiers KeyCombo::Modifiers::control(8);

inline size_t qHash(const KeyCombo &combo, size_t seed = 0)
{
    return qHashMulti(seed, combo.keyCode, combo.modifiers.rawValue);
}

} // namespace glimpsehold

Q_DECLARE_METATYPE(glimpsehold::KeyCombo)
