/*
 * Represents a shortcut problem as a kind plus the one detail that kind may need, a name or a
 * status. Objects come from the static factories, which leave unused details empty or 0, so two
 * problems of a kind without details compare equal. The same fields feed message() for the user
 * and description() for logs.
 */
#include "models/ShortcutProblem.h"

namespace glimpsehold {

ShortcutProblem::ShortcutProblem(Kind kind, QString name, qint32 status)
    : m_kind(kind), m_name(std::move(name)), m_status(status)
{
    // Encoded here because what() is noexcept and returns a bare pointer, so the bytes must
    // already exist and belong to the object. It has to follow the initializers, since message()
    // reads m_kind, m_name and m_status.
    m_what = message().toUtf8();
}

ShortcutProblem ShortcutProblem::reservedBySystem(const QString &name) { return {Kind::reservedBySystem, name, 0}; }
ShortcutProblem ShortcutProblem::registrationFailed(qint32 status) { return {Kind::registrationFailed, {}, status}; }
ShortcutProblem ShortcutProblem::needsCommandOrControl() { return {Kind::needsCommandOrControl, {}, 0}; }
ShortcutProblem ShortcutProblem::modifierOnly() { return {Kind::modifierOnly, {}, 0}; }
ShortcutProblem ShortcutProblem::inUseByAnotherApp() { return {Kind::inUseByAnotherApp, {}, 0}; }

QString ShortcutProblem::message() const
{
    switch (m_kind) {
    case Kind::reservedBySystem:
        return u"That shortcut is used by the system ("_qs + m_name + u"). Choose another."_qs;
    case Kind::registrationFailed:
        return u"The system couldn’t register that shortcut (error "_qs + QString::number(m_status) + u")."_qs;
    case Kind::needsCommandOrControl:
        // ⌘ and ⌃ are Ctrl and Super on this keyboard.
        return u"Include Ctrl or Super so ordinary typing isn’t affected."_qs;
    case Kind::modifierOnly:
        return u"Add a key to the modifiers."_qs;
    case Kind::inUseByAnotherApp:
        return u"Another app is already using that shortcut. Choose another."_qs;
    }
    return {};
}

QString ShortcutProblem::description() const
{
    switch (m_kind) {
    case Kind::reservedBySystem:
        return u"reservedBySystem"_qs;
    case Kind::registrationFailed:
        return u"registrationFailed("_qs + QString::number(m_status) + u')';
    case Kind::needsCommandOrControl:
        return u"needsCommandOrControl"_qs;
    case Kind::modifierOnly:
        return u"modifierOnly"_qs;
    case Kind::inUseByAnotherApp:
        return u"inUseByAnotherApp"_qs;
    }
    return {};
}

const char *ShortcutProblem::what() const noexcept
{
    // The pointer refers to m_what and must not be used after this object is gone.
    return m_what.constData();
}

} // namespace glimpsehold
