/*
 * Picks which folders the finder lists for a query and works out the height, texts and paths that
 * go with them. make() tries the sources in order and returns at the first that applies: a search,
 * then the recent folders, then the full list.
 */
#include "services/folderfinder/FolderFinderListing.h"

#include <algorithm>

namespace glimpsehold {

FolderFinderListing FolderFinderListing::make(const QList<SavedFolderGroup> &groups, const QStringList &recentPaths,
                                              const QString &query)
{
    const QList<FolderSearch::Entry> entries = FolderSearch::entries(groups);
    if (!isQueryEmpty(query))
        return {std::nullopt, FolderSearch::results(entries, query)};
    QList<FolderSearch::Entry> recent = FolderSearch::recent(entries, recentPaths, recentLimit);
    if (!recent.isEmpty())
        return {u"Recent"_qs, std::move(recent)};
    // Reached with nothing typed and no recent folder found among the entries; the empty query
    // stands for no filter.
    return {u"All Folders"_qs, FolderSearch::results(entries, QString())};
}

// An empty string passes too, since all_of() holds when there is no character to test.
bool FolderFinderListing::isQueryEmpty(const QString &query)
{
    // Spaces of every kind and tabs; a line break would count as typed.
    return std::all_of(query.cbegin(), query.cend(), [](QChar character) {
        return character.category() == QChar::Separator_Space || character == u'\t';
    });
}

int FolderFinderListing::listAreaHeight() const
{
    if (rows.isEmpty())
        return rowHeight;
    // Eight rows under a title give 6 * 52 + 24 + 12 = 348; one row without a title gives 52 + 12
    // = 64.
    return int(std::min(rows.size(), visibleRows)) * rowHeight + (title ? titleHeight : 0) + 2 * listPadding;
}

QString FolderFinderListing::noRowsText(const QString &query, bool hasSavedFolders)
{
    if (!hasSavedFolders)
        return u"Save a screenshot to a folder and it will appear here."_qs;
    return u"No folders match “"_qs + query + u"”"_qs;
}

QString FolderFinderListing::folderCountText(qsizetype count)
{
    return QString::number(count) + (count == 1 ? u" folder"_qs : u" folders"_qs);
}

std::optional<QString> FolderFinderListing::pathAt(int row) const
{
    if (row < 0 || row >= rows.size())
        return std::nullopt;
    return rows.at(row).path;
}

QStringList FolderFinderListing::paths() const
{
    QStringList list;
    list.reserve(rows.size());
    for (const FolderSearch::Entry &entry : rows)
        list.append(entry.path);
    return list;
}

} // namespace glimpsehold
