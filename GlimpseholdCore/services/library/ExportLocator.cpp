#include "services/library/ExportLocator.h"

#include "models/PathNames.h"
#include "platform/BookmarkMisses.h"
#include "platform/FileBookmark.h"
#include "platform/TrashLocations.h"

#include <QFileInfo>

namespace glimpsehold::ExportLocator {

namespace {

std::optional<ExportInfo> follow(const ExportInfo &saved)
{
    const std::optional<FileBookmark::Resolution> resolution = FileBookmark::resolve(*saved.bookmark);
    if (!resolution)
        return std::nullopt;
    const QString path = PathNames::standardized(resolution->path);
    if (!QFileInfo::exists(path) || TrashLocations::isInTrash(path))
        return std::nullopt;
    ExportInfo moved = saved;
    moved.filePath = path;
    moved.folderPath = PathNames::parentFolder(path);
    if (resolution->isStale)
        moved.bookmark = FileBookmark::create(path);
    return moved;
}

} // namespace

ExportInfo movedTo(const ExportInfo &saved, const QString &path)
{
    return ExportInfo{path, PathNames::parentFolder(path), saved.savedAt, FileBookmark::create(path)};
}

std::optional<ExportInfo> resolve(const ExportInfo &saved, BookmarkMisses *misses)
{
    if (!saved.bookmark)
        return std::nullopt;
    if (!misses)
        return follow(saved);
    if (misses->contains(*saved.bookmark))
        return std::nullopt;
    // Looked at before the search, so a file arriving during it is not missed for good.
    const std::optional<QString> survey = misses->prepare(saved.filePath);
    std::optional<ExportInfo> moved = follow(saved);
    if (!moved && survey)
        misses->remember(*saved.bookmark, *survey);
    return moved;
}

HomeSearch searchHome(const QHash<QUuid, QByteArray> &bookmarks, const QString &home, const QString &trashFiles)
{
    const auto deadline = std::chrono::steady_clock::now() + homeSearchTime;
    HomeSearch result;
    QList<QUuid> ids = bookmarks.keys();
    for (const QString &root : {trashFiles, home}) {
        QList<QByteArray> wanted;
        for (const QUuid &id : std::as_const(ids))
            wanted << bookmarks.value(id);
        const FileBookmark::FarSearch search = FileBookmark::searchBelow(wanted, root, deadline);
        result.isComplete = result.isComplete && search.isComplete;
        QList<QUuid> left;
        for (qsizetype i = 0; i < ids.size(); ++i) {
            const std::optional<QString> &path = search.found[i];
            if (!path)
                left << ids[i];
            else if (root == trashFiles || TrashLocations::isInTrash(*path))
                result.trashed.insert(ids[i]);
            else
                result.found.insert(ids[i], PathNames::standardized(*path));
        }
        ids = left;
    }
    return result;
}

} // namespace glimpsehold::ExportLocator
