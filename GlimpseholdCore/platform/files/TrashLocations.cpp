/*
 * Works out the home Trash from the environment and tells from a path's text whether it lies there
 * or in a volume's Trash, the short isInTrash() filling in this user's id and environment for the
 * long one.
 */
#include "platform/files/TrashLocations.h"

#include <QDir>

#include <unistd.h>

namespace glimpsehold::TrashLocations {

namespace {

bool isInside(const QString &path, const QString &folder)
{
    // The next character must be a slash, or "/a/Trash2" would count as inside "/a/Trash".
    return path.startsWith(folder) && (path.size() == folder.size() || path.at(folder.size()) == u'/');
}

} // namespace

QString homeTrash(const QProcessEnvironment &environment)
{
    const QString dataHome = environment.value(u"XDG_DATA_HOME"_qs);
    // Relative values are invalid and ignored.
    if (QDir::isAbsolutePath(dataHome))
        return QDir::cleanPath(dataHome + u"/Trash"_qs);
    const QString home = environment.value(u"HOME"_qs, QDir::homePath());
    return QDir::cleanPath(home + u"/.local/share/Trash"_qs);
}

bool isInTrash(const QString &path, const QString &homeTrash, uint uid)
{
    const QString cleaned = QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path));
    if (!homeTrash.isEmpty() && isInside(cleaned, QDir::cleanPath(homeTrash)))
        return true;
    // For uid 1000 this is ".Trash-1000", matched as a whole component at any depth; another
    // user's ".Trash-1001" does not count.
    const QString ownVolumeTrash = u".Trash-"_qs + QString::number(uid);
    // ".Trash" alone also covers ".Trash/UID" and folders copied from a Mac.
    const QStringList components = cleaned.split(u'/', Qt::SkipEmptyParts);
    return components.contains(ownVolumeTrash) || components.contains(u".Trash"_qs);
}

bool isInTrash(const QString &path)
{
    return isInTrash(path, homeTrash(), uint(::getuid()));
}

} // namespace glimpsehold::TrashLocations
