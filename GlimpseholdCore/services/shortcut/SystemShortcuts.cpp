/*
 * Turns the desktop's own shortcut settings into KeyCombo values that a new shortcut can be
 * compared with. current() joins two paths: GNOME accelerators, peeled modifier by modifier, and
 * KDE's config text, taken line by line through the list unescaping and QKeySequence. parse() is a
 * separate entry for the dictionary form, which current() doesn't use. What can't be read is
 * dropped by itself, so one odd entry never costs the others.
 */
#include "services/shortcut/SystemShortcuts.h"

#include "models/KeyMapping.h"
#include "platform/desktop/GnomeKeybindings.h"
#include "platform/desktop/KdeGlobalShortcuts.h"

#include <QKeySequence>

namespace glimpsehold::SystemShortcuts {

namespace {

// Bool counts as a number, so "enabled" may be true or 1. Strings are refused, although QVariant
// could convert a text such as "1".
bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

bool isDictionary(const QVariant &value)
{
    return value.typeId() == QMetaType::QVariantMap;
}

// Checks each level's type before converting it, because QVariant turns a mismatch into an empty
// map or a zero, and key code 0 would pass as a real key. The first parameter must be a number but
// is otherwise ignored.
std::optional<KeyCombo> parseEntry(const QVariant &entry)
{
    if (!isDictionary(entry))
        return std::nullopt;
    const QVariantMap fields = entry.toMap();
    const QVariant enabled = fields.value(u"enabled"_qs);
    if (!isNumber(enabled) || !enabled.toBool())
        return std::nullopt;
    const QVariant value = fields.value(u"value"_qs);
    if (!isDictionary(value))
        return std::nullopt;
    const QVariant parameters = value.toMap().value(u"parameters"_qs);
    if (parameters.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    const QVariantList numbers = parameters.toList();
    if (numbers.size() < 3 || !std::all_of(numbers.cbegin(), numbers.cend(), isNumber))
        return std::nullopt;
    const qint64 keyCode = numbers.at(1).toLongLong();
    // 65535 marks an entry with no key; codes past 32 bits can't be one.
    if (keyCode < 0 || keyCode == 65535 || keyCode > 0xFFFFFFFFLL)
        return std::nullopt;
    const auto flags = static_cast<quint64>(numbers.at(2).toLongLong());
    return KeyCombo{static_cast<quint32>(keyCode), KeyCombo::Modifiers::fromEventFlags(flags)};
}

// The names cross over: Control becomes command and Super becomes control. Combinations are
// compared as a whole, so a changed pairing here would let real clashes through. An unknown name
// gives none, which makes the caller drop the whole accelerator rather than report it with a
// modifier missing.
std::optional<KeyCombo::Modifiers> gnomeModifier(QStringView name)
{
    using M = KeyCombo::Modifiers;
    const QString lower = name.toString().toLower();
    if (lower == u"primary" || lower == u"control" || lower == u"ctrl" || lower == u"ctl")
        return M::command;
    if (lower == u"shift" || lower == u"shft")
        return M::shift;
    if (lower == u"alt" || lower == u"mod1")
        return M::option;
    if (lower == u"super" || lower == u"mod4")
        return M::control;
    return std::nullopt;
}

// KConfig's list escapes: "\," is a comma inside an element, "\t" a tab, "\s" a space.
QString firstListElement(QStringView value)
{
    QString element;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c == u',')
            break;
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (c != u'\\' || i + 1 == value.size()) {
            element += c;
            continue;
        }
        // Taking the escaped character here keeps an escaped comma from ending the element:
        // "a\,b,c" gives "a,b".
        const QChar escaped = value.at(++i);
        if (escaped == u't')
            element += u'\t';
        else if (escaped == u's')
            element += u' ';
        else if (escaped == u'n')
            element += u'\n';
        else
            element += escaped;
    }
    return element;
}

std::optional<KeyCombo> parseKdeShortcut(const QString &text)
{
    const QString trimmed = text.trimmed();
    // Checked for each alternative, so "none" beside a real shortcut drops only itself.
    if (trimmed.isEmpty() || trimmed.compare(u"none", Qt::CaseInsensitive) == 0)
        return std::nullopt;
    const QKeySequence sequence = QKeySequence::fromString(trimmed, QKeySequence::PortableText);
    if (sequence.count() != 1)
        return std::nullopt; // empty, unknown, or a multi-key chord
    const QKeyCombination pressed = sequence[0];
    return KeyMapping::combo(pressed.key(), pressed.keyboardModifiers());
}

} // namespace

QList<KeyCombo> current()
{
    return parseGnomeAccelerators(GnomeKeybindings::accelerators())
        + parseKdeShortcuts(KdeGlobalShortcuts::configText());
}

QList<KeyCombo> parse(const QVariantMap &hotKeys)
{
    QList<KeyCombo> combos;
    // Iterating a QVariantMap yields its values; the keys play no part.
    for (const QVariant &entry : hotKeys) {
        if (const auto combo = parseEntry(entry))
            combos.append(*combo);
    }
    return combos;
}

// Takes the modifiers off the front until a key name is left. For "<Primary><Alt>t" the first ">"
// is at 8, so mid(1, 7) is "Primary"; the second turn takes "Alt" and leaves "t", giving command
// and option with that key. A "<" that is never closed gives none.
std::optional<KeyCombo> parseGnomeAccelerator(QStringView accelerator)
{
    QStringView rest = accelerator.trimmed();
    KeyCombo::Modifiers modifiers;
    while (rest.startsWith(u'<')) {
        const qsizetype close = rest.indexOf(u'>');
        if (close < 0)
            return std::nullopt;
        const auto modifier = gnomeModifier(rest.mid(1, close - 1));
        if (!modifier)
            return std::nullopt; // <Hyper>, <Release>…: nothing we could register
        modifiers.insert(*modifier);
        rest = rest.mid(close + 1);
    }
    // Modifiers without a key, such as "<Super>", end here as well.
    if (rest.isEmpty() || rest == u"disabled")
        return std::nullopt;
    const auto symbol = KeyMapping::keySymbolNamed(rest);
    if (!symbol)
        return std::nullopt;
    return KeyCombo{*KeyMapping::keyCode(*symbol), modifiers};
}

QList<KeyCombo> parseGnomeAccelerators(const QStringList &accelerators)
{
    QList<KeyCombo> combos;
    for (const QString &accelerator : accelerators) {
        if (const auto combo = parseGnomeAccelerator(accelerator))
            combos.append(*combo);
    }
    return combos;
}

QList<KeyCombo> parseKdeShortcuts(const QString &configText)
{
    QList<KeyCombo> combos;
    for (const QStringView line : QStringView(configText).split(u'\n')) {
        const QStringView entry = line.trimmed();
        if (entry.isEmpty() || entry.startsWith(u'#') || entry.startsWith(u'['))
            continue;
        const qsizetype equals = entry.indexOf(u'=');
        // Lines without "=" or with nothing before it name no action, and the friendly name entry
        // is a title rather than a shortcut.
        if (equals <= 0 || entry.first(equals).trimmed() == u"_k_friendly_name")
            continue;
        // Only the active field counts; the default after the comma may not be in force.
        // Unescaping comes before the split because the separator is written as a backslash and a
        // "t", and becomes a real tab only here.
        const QString active = firstListElement(entry.mid(equals + 1));
        for (const QString &shortcut : active.split(u'\t')) {
            if (const auto combo = parseKdeShortcut(shortcut))
                combos.append(*combo);
        }
    }
    return combos;
}

} // namespace glimpsehold::SystemShortcuts
