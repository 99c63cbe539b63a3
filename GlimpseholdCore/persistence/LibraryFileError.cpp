/*
 * Turns a refused file operation into the sentence the user reads. Both constructors end in the
 * one taking a text reason, which composes the sentence once and keeps its UTF-8 bytes, so what()
 * can return a pointer that stays valid while the exception lives.
 */
#include "persistence/LibraryFileError.h"

#include "platform/files/SystemErrors.h"

#include <QFileInfo>

namespace glimpsehold {

QString LibraryFileError::reason(int error)
{
    return SystemErrors::sentence(error);
}

LibraryFileError::LibraryFileError(Operation operation, QString path, QString reason)
    : m_operation(operation), m_path(std::move(path)), m_reason(std::move(reason))
{
    // Comes after the initializers because message() reads the members they set.
    m_what = message().toUtf8();
}

LibraryFileError::LibraryFileError(Operation operation, QString path, int error)
    : LibraryFileError(operation, std::move(path), reason(error))
{
}

QString LibraryFileError::message() const
{
    const QString name = u"“"_qs + QFileInfo(m_path).fileName() + u"”"_qs;
    switch (m_operation) {
    case Operation::createFolder:
        return u"The folder "_qs + name + u" couldn’t be created. "_qs + m_reason;
    case Operation::read:
        return u"The file "_qs + name + u" couldn’t be read. "_qs + m_reason;
    case Operation::setAside:
        return u"The file "_qs + name + u" couldn’t be set aside. "_qs + m_reason;
    // The reason is left out here; LibraryStore passes an empty one.
    case Operation::lock:
        return u"The library "_qs + name
            + u" is in use by another copy of Glimpsehold. Quit it, then open Glimpsehold again."_qs;
    }
    return {};
}

} // namespace glimpsehold
