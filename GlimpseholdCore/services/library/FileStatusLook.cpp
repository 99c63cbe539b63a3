/*
 * Checks on disk whether a record's library copy and saved file still exist, and tries to follow a
 * saved file gone from its path through its bookmark. ofAll() runs of() over a list of records and
 * keeps the results by id; statusOf() and lookedAt() then answer from those without touching the
 * disk.
 */
#include "services/library/FileStatusLook.h"

#include "services/library/ExportLocator.h"

#include <QFileInfo>

namespace glimpsehold {

FileStatusLook::Status FileStatusLook::of(const ScreenshotRecord &record, const LibraryDirectory &directory,
                                          BookmarkMisses *misses)
{
    Status status;
    status.originalMissing = !QFileInfo::exists(directory.originalURL(record));
    // A record without exportInfo is neither missing nor moved. Anything found at the recorded
    // path settles it, and the bookmark is not tried.
    if (!record.exportInfo || QFileInfo::exists(record.exportInfo->filePath))
        return status;
    status.movedTo = ExportLocator::resolve(*record.exportInfo, misses);
    status.exportMissing = !status.movedTo;
    return status;
}

FileStatusLook FileStatusLook::ofAll(QList<ScreenshotRecord> records, const LibraryDirectory &directory,
                                     BookmarkMisses misses)
{
    FileStatusLook look;
    look.records = std::move(records);
    look.misses = std::move(misses);
    look.misses.revalidate();
    look.positions.reserve(look.records.size());
    for (qsizetype i = 0; i < look.records.size(); ++i) {
        const ScreenshotRecord &record = look.records.at(i);
        look.positions.insert(record.id, i);
        Status status = of(record, directory, &look.misses);
        if (status.originalMissing)
            look.missingOriginals.insert(record.id);
        if (status.exportMissing)
            look.missingExports.insert(record.id);
        if (status.movedTo)
            look.moved.insert(record.id, std::move(*status.movedTo));
    }
    return look;
}

FileStatusLook::Status FileStatusLook::statusOf(const QUuid &id) const
{
    // An id that was not looked at gives the same answer as one with both files in place;
    // lookedAt() tells them apart.
    Status status{missingOriginals.contains(id), missingExports.contains(id), std::nullopt};
    if (const auto moved = this->moved.constFind(id); moved != this->moved.cend())
        status.movedTo = *moved;
    return status;
}

const ScreenshotRecord *FileStatusLook::lookedAt(const QUuid &id) const
{
    const auto position = positions.constFind(id);
    // Points into records, so it holds only while this look lives and its list is unchanged.
    return position == positions.cend() ? nullptr : &records.at(*position);
}

} // namespace glimpsehold
