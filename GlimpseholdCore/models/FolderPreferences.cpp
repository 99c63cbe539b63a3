/*
 * Keeps a short history of save folders as cleaned paths, without duplicates, and turns them into
 * folder URLs on request.
 */
#include "models/FolderPreferences.h"

#include <QDir>

namespace glimpsehold {

namespace {

QUrl folderURL(const QString &path)
{
    // The root "/" already ends in a slash and gets no second one.
    return QUrl::fromLocalFile(path.endsWith(u'/') ? path : path + u'/');
}

} // namespace

void FolderPreferences::recordSuccessfulDestination(const QString &folderPath)
{
    // Cleaned first, so that "/a/b/" and "/a/./b" are the same entry to removeAll() below.
    const QString path = QDir::cleanPath(folderPath);
    lastDestinationPath = path;
    recentFolderPaths.removeAll(path);
    recentFolderPaths.prepend(path);
    if (recentFolderPaths.size() > maxRecent)
        recentFolderPaths.resize(maxRecent);
}

std::optional<QUrl> FolderPreferences::lastDestination() const
{
    if (!lastDestinationPath)
        return std::nullopt;
    return folderURL(*lastDestinationPath);
}

QList<QUrl> FolderPreferences::recentFolders() const
{
    QList<QUrl> urls;
    for (const QString &path : recentFolderPaths)
        urls.append(folderURL(path));
    return urls;
}

} // namespace glimpsehold
