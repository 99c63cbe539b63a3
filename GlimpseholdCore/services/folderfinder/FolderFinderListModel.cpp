/*
 * Presents the finder's listing as a flat Qt list in which title rows come before the folders, so
 * model rows and listing rows differ by titleRows(). A change in the library's records re-reads
 * the groups and thumbnails, and show() then rebuilds the listing from them and the current query.
 * It resets the model only if the outcome differs. A moved selection repaints just the rows it
 * left and reached.
 */
#include "services/folderfinder/FolderFinderListModel.h"

#include "models/PathNames.h"
#include "services/folderfinder/FolderFinderModel.h"
#include "services/library/LibraryModel.h"

namespace glimpsehold {

FolderFinderListModel::FolderFinderListModel(LibraryModel &library, FolderFinderModel &finder, QString home,
                                             QObject *parent)
    : QAbstractListModel(parent), m_library(library), m_finder(finder), m_home(std::move(home))
{
    connect(&m_library, &LibraryModel::recordsChanged, this, &FolderFinderListModel::readLibrary);
    connect(&m_library, &LibraryModel::folderPreferencesChanged, this, &FolderFinderListModel::refresh);
    connect(&m_finder, &FolderFinderModel::queryChanged, this, &FolderFinderListModel::refresh);
    connect(&m_finder, &FolderFinderModel::selectionChanged, this, &FolderFinderListModel::selectionChanged);
    // The signals report only later changes, so the first listing is read here.
    readLibrary();
}

int FolderFinderListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list has no children; Qt expects 0 rows under any valid parent.
    if (parent.isValid())
        return 0;
    return titleRows() + int(m_listing.rows.size());
}

std::optional<int> FolderFinderListModel::listingRow(const QModelIndex &index) const
{
    // Turns away title rows, stale rows past the end and indexes of other models. With one title
    // row, model row 3 is listing row 2 and model row 0 gives none.
    if (!index.isValid() || index.model() != this || index.row() < titleRows() || index.row() >= rowCount())
        return std::nullopt;
    return index.row() - titleRows();
}

QModelIndex FolderFinderListModel::indexOfListingRow(int row) const
{
    // A selection outside the listing yields an invalid index, which callers must test for.
    if (row < 0 || row >= m_listing.rows.size())
        return {};
    return index(titleRows() + row);
}

Qt::ItemFlags FolderFinderListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // The title is enabled but not selectable, so it can't be picked like a folder.
    if (!listingRow(index))
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

QVariant FolderFinderListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const std::optional<int> row = listingRow(index);
    // The row was checked against rowCount() above, so one of this model's indexes without a
    // listing row is a title.
    if (!row) {
        switch (role) {
        case KindRole: return QVariant::fromValue(Kind::title);
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole: return m_listing.title.value_or(QString()).toUpper();
        default: return {};
        }
    }
    const FolderSearch::Entry &entry = m_listing.rows.at(*row);
    switch (role) {
    case KindRole: return QVariant::fromValue(Kind::folder);
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return entry.name;
    case Qt::AccessibleDescriptionRole:
    case ShownPathRole: return PathNames::abbreviatingHome(entry.path, m_home);
    case PathRole: return entry.path;
    case CountRole: return QVariant::fromValue(entry.count);
    // Worked out from the query at each read, so views must be told when the query changes even if
    // the rows stay the same.
    case MatchRangesRole: return QVariant::fromValue(FolderSearch::matchRanges(entry.name, m_finder.query()));
    case ThumbnailPathsRole: return m_thumbnails.value(entry.path);
    case SelectedRole: return *row == m_finder.selection();
    case ListingRowRole: return *row;
    default: return {};
    }
}

void FolderFinderListModel::readLibrary()
{
    // Kept as a member because show() builds its listing from the groups.
    m_groups = m_library.savedGroups();
    QHash<QString, QStringList> thumbnails;
    for (const SavedFolderGroup &group : std::as_const(m_groups)) {
        if (thumbnails.contains(group.folderPath))
            continue; // the first group of a path stands for it, as in the listing
        QStringList images;
        // Limited to the list's size, since first() must not be asked for more records than there
        // are.
        for (const ScreenshotRecord &record : group.records.first(std::min(thumbnailsPerRow, group.records.size())))
            images.append(m_library.originalURL(record));
        thumbnails.insert(group.folderPath, images);
    }
    show(thumbnails);
}

void FolderFinderListModel::show(const QHash<QString, QStringList> &thumbnails)
{
    FolderFinderListing listing =
        FolderFinderListing::make(m_groups, m_library.folderPreferences().recentFolderPaths, m_finder.query());
    // A needless reset would make attached views drop their current item and selection, so an
    // equal listing is left in place.
    if (listing == m_listing && thumbnails == m_thumbnails) {
        // Same rows; the query may still have moved the highlights.
        if (rowCount() > 0)
            emit dataChanged(index(0), index(rowCount() - 1), {MatchRangesRole});
        return;
    }
    // Rows, thumbnails and the remembered selection change together inside the reset, so views
    // never read a mix of old and new.
    beginResetModel();
    m_listing = std::move(listing);
    m_thumbnails = thumbnails;
    m_shownSelection = m_finder.selection();
    endResetModel();
    // Sent after the reset has ended, so listeners already see the new rows.
    emit listingChanged();
}

void FolderFinderListModel::selectionChanged()
{
    // The finder has already moved on when its signal arrives, so m_shownSelection supplies the
    // row to un-highlight. With one title row, a move from listing row 2 to 3 announces model rows
    // 3 and 4.
    const QModelIndex before = indexOfListingRow(m_shownSelection);
    m_shownSelection = m_finder.selection();
    const QModelIndex after = indexOfListingRow(m_shownSelection);
    for (const QModelIndex &changed : {before, after}) {
        if (changed.isValid())
            emit dataChanged(changed, changed, {SelectedRole});
    }
}

} // namespace glimpsehold
