/*
 * Takes paths apart and words them by text alone, without asking whether anything exists on disk.
 * Only standardized() depends on outside state, the current folder, and only for relative paths.
 */
#include "models/PathNames.h"

#include <QDir>

namespace glimpsehold::PathNames {

QString lastComponent(const QString &path)
{
    // A trailing slash marks a folder; it is not a name of its own.
    qsizetype end = path.size();
    while (end > 1 && path.at(end - 1) == u'/')
        --end;
    if (end == 1 && path.at(0) == u'/')
        return u"/"_qs;
    // For "/a/Shots/", `end` is 8 and the slash is found at 2, so five characters from 3 give
    // "Shots". Without a slash the index is -1 and the name starts at 0.
    const qsizetype slash = path.lastIndexOf(u'/', end - 1);
    return path.mid(slash + 1, end - slash - 1);
}

QString baseName(const QString &path)
{
    const QString name = lastComponent(path);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.left(dot) : name;
}

QString standardized(const QString &path)
{
    return QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path));
}

QString parentFolder(const QString &path)
{
    return standardized(path + u"/.."_qs);
}

QString abbreviatingHome(const QString &path, const QString &home)
{
    // Cleaning drops a trailing slash, so the remainder after the home folder starts with its own.
    const QString cleanHome = QDir::cleanPath(home);
    if (cleanHome.isEmpty() || cleanHome == u"/"_qs || !path.startsWith(cleanHome))
        return path;
    const QStringView rest = QStringView(path).mid(cleanHome.size());
    if (rest.isEmpty() || rest.startsWith(u'/'))
        return u'~' + rest.toString();
    return path;
}

} // namespace glimpsehold::PathNames
