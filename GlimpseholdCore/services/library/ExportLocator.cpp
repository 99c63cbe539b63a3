#include "services/library/ExportLocator.h"

#include "models/PathNames.h"
#include "models/GlimpseholdError.h"
#include "platform/files/BookmarkMisses.h"
#include "platform/files/FileBookmark.h"
#include "platform/files/FilesByName.h"
#include "platform/files/TrashLocations.h"
#include "platform/files/VolumeRule.h"
#include "services/library/ExportWriter.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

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

SearchPlaces placesFor(const QList<LostFile> &lost, const QString &home, const QString &homeTrash, uint uid,
                       const MountTable::Snapshot &mounts)
{
    SearchPlaces places;
    const auto addTrashes = [&](const QString &top) {
        for (const TrashedFiles::Folder &trash : TrashedFiles::foldersFor(top, homeTrash, uid)) {
            if (!places.trashes.contains(trash))
                places.trashes << trash;
        }
    };
    const auto addRoot = [&](const QString &root) {
        if (!places.roots.contains(root))
            places.roots << root;
    };
    addTrashes(QString());
    bool searchesFar = false;
    QStringList tops;
    for (const LostFile &file : lost) {
        // Nothing is read on a network share: a server that stopped answering would hold the search for good.
        const std::optional<MountTable::Mount> mount = VolumeRule::mountHolding(file.saved.folderPath, mounts);
        if (!mount || !VolumeRule::isSearchable(mount->fileSystemType))
            continue;
        addTrashes(mount->mountPath);
        if (file.searchFar && VolumeRule::isConnected(file.saved.folderPath, mounts)) {
            searchesFar = true;
            tops << mount->mountPath;
        }
    }
    if (!searchesFar)
        return places;
    // The home folder first: where people keep their files.
    const std::optional<MountTable::Mount> homeMount = VolumeRule::mountHolding(home, mounts);
    const bool searchesHome = !home.isEmpty() && homeMount && VolumeRule::isSearchable(homeMount->fileSystemType);
    if (searchesHome)
        addRoot(PathNames::standardized(home));
    for (const QString &top : std::as_const(tops))
        addRoot(top);

    // Moved to another file system, by name. A file system that holds every
    // file searched far was searched by identity already.
    const auto holdsEveryLostFile = [&](const QString &mountPath) {
        return std::all_of(tops.cbegin(), tops.cend(), [&](const QString &top) { return top == mountPath; });
    };
    const auto addByName = [&](const QString &root) {
        if (!places.byName.contains(root))
            places.byName << root;
    };
    if (searchesHome && !holdsEveryLostFile(PathNames::standardized(homeMount->mountPath)))
        addByName(PathNames::standardized(home));
    QStringList removable;
    QStringList others;
    for (const MountTable::Mount &mount : mounts.mounted) {
        const QString mountPath = PathNames::standardized(mount.mountPath);
        if (!VolumeRule::mayHoldMovedFiles(mount) || holdsEveryLostFile(mountPath))
            continue;
        const bool isRemovable = mountPath.startsWith(u"/media/"_qs) || mountPath.startsWith(u"/run/media/"_qs)
            || mountPath.startsWith(u"/mnt/"_qs);
        (isRemovable ? removable : others) << mountPath;
    }
    for (const QString &root : std::as_const(removable) + others)
        addByName(root);
    return places;
}

namespace {

// Where the saved file lies inside the trashed item, when the item is the
// file itself or a folder that held it.
std::optional<QString> insideItem(const TrashedFiles::Item &item, const QString &filePath)
{
    if (filePath == item.originalPath)
        return item.file;
    const QString folder = item.originalPath.endsWith(u'/') ? item.originalPath : item.originalPath + u'/';
    if (filePath.startsWith(folder))
        return item.file + u'/' + filePath.mid(folder.size());
    return std::nullopt;
}

// Whether the trashed file at `path` is the lost one: the bookmark's own file;
// without a bookmark that can tell, a file trashed since the record's save.
bool isLostFile(const LostFile &lost, const QString &path, const std::optional<QDateTime> &deletedAt)
{
    if (lost.saved.bookmark) {
        if (const std::optional<bool> same = FileBookmark::isFileOf(*lost.saved.bookmark, path))
            return *same;
    }
    return deletedAt && QFileInfo(path).isFile() && !QFileInfo(path).isSymLink()
        && deletedAt->toSecsSinceEpoch() >= lost.saved.savedAt.toSecsSinceEpoch();
}

} // namespace

LostFileSearch lookFor(const QList<LostFile> &lost, const SearchPlaces &places)
{
    const auto deadline = std::chrono::steady_clock::now() + searchTime;
    LostFileSearch result;
    const auto undecided = [&](const LostFile &file) {
        return !result.trashed.contains(file.id) && !result.found.contains(file.id);
    };

    QStringList trashFiles;
    for (const TrashedFiles::Folder &trash : places.trashes) {
        const TrashedFiles::Listing listing = TrashedFiles::items(trash, deadline);
        if (listing.isReadable)
            trashFiles << trash.path + u"/files"_qs;
        for (const TrashedFiles::Item &item : listing.items) {
            for (const LostFile &file : lost) {
                if (!undecided(file))
                    continue;
                const std::optional<QString> inside = insideItem(item, file.saved.filePath);
                if (inside && isLostFile(file, *inside, item.deletedAt))
                    result.trashed.insert(file.id);
            }
        }
    }

    // By identity: in the Trash without a word of where it came from, then far away.
    const auto searchByIdentity = [&](const QStringList &roots, bool far) {
        QList<QUuid> ids;
        QList<QByteArray> bookmarks;
        for (const LostFile &file : lost) {
            if (undecided(file) && file.saved.bookmark && (!far || file.searchFar)) {
                ids << file.id;
                bookmarks << *file.saved.bookmark;
            }
        }
        if (ids.isEmpty() || roots.isEmpty())
            return;
        const FileBookmark::FarSearch search =
            FileBookmark::searchBelow(bookmarks, roots, {deadline, maxFoldersSearched});
        for (qsizetype i = 0; i < ids.size(); ++i) {
            if (const std::optional<QString> &path = search.found[i]) {
                if (!far || TrashLocations::isInTrash(*path))
                    result.trashed.insert(ids[i]);
                else
                    result.found.insert(ids[i], PathNames::standardized(*path));
            }
        }
    };
    searchByIdentity(trashFiles, false);
    searchByIdentity(places.roots, true);

    // Moved to another file system: a copy, found by its name and its bytes.
    QHash<QByteArray, QList<const LostFile *>> byName;
    for (const LostFile &file : lost) {
        if (undecided(file) && file.searchFar && !file.libraryCopy.isEmpty())
            byName[QFile::encodeName(PathNames::lastComponent(file.saved.filePath))] << &file;
    }
    if (byName.isEmpty() || places.byName.isEmpty())
        return result;
    const QList<QByteArray> names = byName.keys();
    // Bounds of its own: the search by identity may have used all of its own on a large disk.
    const QHash<QByteArray, QStringList> candidates =
        FilesByName::below(QSet<QByteArray>(names.cbegin(), names.cend()), places.byName,
                           {std::chrono::steady_clock::now() + searchTime, maxFoldersSearched});
    for (auto named = candidates.cbegin(); named != candidates.cend(); ++named) {
        for (const LostFile *file : byName.value(named.key())) {
            QByteArray png;
            try {
                png = ExportWriter::pngData(file->libraryCopy);
            } catch (const GlimpseholdError &) {
                continue; // nothing to tell its copy by
            }
            const QString digest = ExportWriter::sha256(png);
            for (const QString &path : named.value()) {
                if (!result.found.values().contains(path) && QFileInfo(path).size() == png.size()
                    && ExportWriter::sha256OfFile(path) == digest) {
                    result.found.insert(file->id, PathNames::standardized(path));
                    break;
                }
            }
        }
    }
    return result;
}

} // namespace glimpsehold::ExportLocator
