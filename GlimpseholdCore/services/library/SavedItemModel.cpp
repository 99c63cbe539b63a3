/*
 * Shows the library's saved groups as a tree of two levels. A folder row's index has a null
 * internal pointer and a record row's carries that folder's LibraryItemModel, which is how the
 * index methods and data() tell the levels apart. The connections made in makeFolder() repeat each
 * records model's changes under its folder row, while follow() brings the folder rows in line with
 * the library after recordsChanged. A folder's row is looked up by its records model each time, so
 * folders may shift without their connections being remade.
 */
#include "services/library/SavedItemModel.h"

#include "services/library/LibraryModel.h"

#include <QSet>

#include <utility>

namespace glimpsehold {

SavedItemModel::SavedItemModel(LibraryModel &library, QObject *parent)
    : QAbstractItemModel(parent), m_library(library)
{
    for (const SavedFolderGroup &group : m_library.savedGroups())
        m_folders << makeFolder(group);
    // Before the folders' own models: a folder that goes takes its rows along
    // at once, and one that comes is made as the records stand.
    connect(&m_library, &LibraryModel::recordsChanged, this, &SavedItemModel::follow);
}

QModelIndex SavedItemModel::index(int row, int column, const QModelIndex &parent) const
{
    if (!hasIndex(row, column, parent))
        return {};
    if (!parent.isValid())
        return createIndex(row, column);
    // A record's index carries its folder's records model, which finds the folder.
    return createIndex(row, column, m_folders.at(parent.row()).records);
}

QModelIndex SavedItemModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || !child.internalPointer())
        return {};
    return folderIndex(static_cast<const QObject *>(child.internalPointer()));
}

int SavedItemModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return int(m_folders.size());
    // Record rows have no children, and by Qt's convention only column 0 of a folder row has any.
    if (parent.internalPointer() || parent.column() != 0)
        return 0;
    const Folder &folder = m_folders.at(parent.row());
    return folder.resetting ? 0 : folder.records->rowCount();
}

int SavedItemModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant SavedItemModel::data(const QModelIndex &index, int role) const
{
    // While a folder is resetting, rowCount() gives 0 for it, so indexes to its former records
    // fail this check and read as empty.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    if (index.internalPointer()) {
        const LibraryItemModel &records = *m_folders.at(index.parent().row()).records;
        return records.index(index.row()).data(role);
    }
    const SavedFolderGroup &group = m_folders.at(index.row()).group;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return group.displayName();
    case FolderPathRole:
        return group.folderPath;
    case GroupRole:
        return QVariant::fromValue(group);
    default:
        return {};
    }
}

QHash<int, QByteArray> SavedItemModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractItemModel::roleNames();
    names.insert(LibraryItemModel::IdRole, "id");
    names.insert(LibraryItemModel::RecordRole, "record");
    names.insert(LibraryItemModel::OriginalPathRole, "originalPath");
    names.insert(FolderPathRole, "folderPath");
    names.insert(GroupRole, "group");
    return names;
}

std::optional<int> SavedItemModel::row(const QString &folderPath) const
{
    for (int row = 0; row < m_folders.size(); ++row) {
        if (m_folders.at(row).group.folderPath == folderPath)
            return row;
    }
    return std::nullopt;
}

// Compares pointers only and never uses the object, so a records model whose folder has left the
// list simply gives -1, which folderIndex() turns into an invalid index.
int SavedItemModel::folderRow(const QObject *records) const
{
    for (int row = 0; row < m_folders.size(); ++row) {
        if (m_folders.at(row).records == records)
            return row;
    }
    return -1;
}

QModelIndex SavedItemModel::folderIndex(const QObject *records) const
{
    const int row = folderRow(records);
    return row < 0 ? QModelIndex() : createIndex(row, 0);
}

SavedItemModel::Folder SavedItemModel::makeFolder(const SavedFolderGroup &group)
{
    Folder folder{group, new LibraryItemModel(m_library, LibraryItemModel::Rows::savedIn(group.folderPath), this)};
    // The lambdas capture this pointer rather than the local folder, which is returned by value
    // and ends up as an element of m_folders.
    const LibraryItemModel *records = folder.records;
    // The folder's rows are its records model's, told under the folder.
    connect(records, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this, records](const QModelIndex &, int first, int last) {
                // The records model is a flat list, so its row numbers hold unchanged under the
                // folder.
                beginInsertRows(folderIndex(records), first, last);
            });
    connect(records, &QAbstractItemModel::rowsInserted, this, [this] { endInsertRows(); });
    connect(records, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this, records](const QModelIndex &, int first, int last) {
                beginRemoveRows(folderIndex(records), first, last);
            });
    connect(records, &QAbstractItemModel::rowsRemoved, this, [this] { endRemoveRows(); });
    connect(records, &QAbstractItemModel::rowsAboutToBeMoved, this,
            [this, records](const QModelIndex &, int first, int last, const QModelIndex &, int to) {
                const QModelIndex folder = folderIndex(records);
                // Source and destination are the same folder, and `to` passes through as it is,
                // since both signal and call mean the row before which the moved rows land.
                beginMoveRows(folder, first, last, folder, to);
            });
    connect(records, &QAbstractItemModel::rowsMoved, this, [this] { endMoveRows(); });
    connect(records, &QAbstractItemModel::dataChanged, this,
            [this, records](const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles) {
                const QModelIndex folder = folderIndex(records);
                emit dataChanged(index(topLeft.row(), 0, folder), index(bottomRight.row(), 0, folder), roles);
            });
    // A records model that starts afresh: its old rows leave, its new ones come.
    connect(records, &QAbstractItemModel::modelAboutToBeReset, this, [this, records] {
        const int at = folderRow(records);
        const int count = records->rowCount();
        // The flag changes between begin and end, so listeners still count the old rows when told
        // of the removal and count none once it is done. Empty folders skip both calls, as a range
        // of 0 to -1 is not valid.
        if (count > 0)
            beginRemoveRows(createIndex(at, 0), 0, count - 1);
        m_folders[at].resetting = true;
        if (count > 0)
            endRemoveRows();
    });
    connect(records, &QAbstractItemModel::modelReset, this, [this, records] {
        const int at = folderRow(records);
        const int count = records->rowCount();
        // The reverse of the step before the reset: the folder still counts 0 rows while the
        // insertion is announced, and shows the new ones before endInsertRows() tells of them.
        if (count > 0)
            beginInsertRows(createIndex(at, 0), 0, count - 1);
        m_folders[at].resetting = false;
        if (count > 0)
            endInsertRows();
    });
    return folder;
}

void SavedItemModel::dropFolders(const QList<Folder> &folders)
{
    for (const Folder &folder : folders) {
        // The records model lives on until its deferred deletion and may still signal; with its
        // folder no longer in m_folders, the lambdas would look up row -1.
        disconnect(folder.records, nullptr, this, nullptr);
        // Later: a view of the folder going with its row may be running the action that emptied it.
        folder.records->deleteLater();
    }
}

void SavedItemModel::follow()
{
    const QList<SavedFolderGroup> &next = m_library.savedGroups();
    QSet<QString> wanted;
    for (const SavedFolderGroup &group : next)
        wanted.insert(group.folderPath);

    // From the end, one run of neighbouring folders at a time.
    for (int last = int(m_folders.size()) - 1; last >= 0; --last) {
        if (wanted.contains(m_folders.at(last).group.folderPath))
            continue;
        // Widens the run backwards over neighbours that are also unwanted. With rows A, B, C, D
        // and only A and D wanted, last is 2 and first becomes 1, so rows 1 to 2 go in one
        // removal.
        int first = last;
        while (first > 0 && !wanted.contains(m_folders.at(first - 1).group.folderPath))
            --first;
        beginRemoveRows({}, first, last);
        const QList<Folder> gone = m_folders.mid(first, last - first + 1);
        m_folders.remove(first, last - first + 1);
        endRemoveRows();
        dropFolders(gone);
        // The loop's own decrement then moves on to the row before the run; the rows after it were
        // already checked.
        last = first;
    }

    QSet<QString> present;
    for (const Folder &folder : std::as_const(m_folders))
        present.insert(folder.group.folderPath);
    // Only wanted folders are left by now, so positions in `next` serve as row numbers. With A and
    // D present and A, B, C, D wanted, position 1 and end 3 insert rows 1 to 2, and D is then met
    // at row 3.
    for (int position = 0; position < next.size();) {
        if (present.contains(next.at(position).folderPath)) {
            ++position;
            continue;
        }
        int end = position;
        while (end < next.size() && !present.contains(next.at(end).folderPath))
            ++end;
        beginInsertRows({}, position, end - 1);
        for (int inserted = position; inserted < end; ++inserted)
            m_folders.insert(inserted, makeFolder(next.at(inserted)));
        endInsertRows();
        position = end;
    }

    // A folder's place follows from its path alone, so the steps above keep
    // every folder in step; should that ever change, the rows start afresh.
    bool inStep = m_folders.size() == next.size();
    for (int row = 0; inStep && row < next.size(); ++row)
        inStep = m_folders.at(row).group.folderPath == next.at(row).folderPath;
    if (!inStep) {
        beginResetModel();
        // The old folders are kept aside until the reset has ended, so their records models
        // outlive the views' switch to the new rows.
        const QList<Folder> old = std::exchange(m_folders, {});
        for (const SavedFolderGroup &group : next)
            m_folders << makeFolder(group);
        endResetModel();
        dropFolders(old);
        return;
    }

    for (int row = 0; row < next.size(); ++row) {
        Folder &folder = m_folders[row];
        if (folder.group == next.at(row))
            continue;
        // The paths are known to match here, so only the rest of the group can differ. Changes to
        // the record rows are told by the folder's records model, not here.
        folder.group = next.at(row);
        emit dataChanged(index(row, 0), index(row, 0));
    }
}

} // namespace glimpsehold
