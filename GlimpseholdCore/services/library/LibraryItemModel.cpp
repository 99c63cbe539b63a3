/*
 * Shows one list of library records as flat rows and keeps them in step with the library through
 * small row changes, resetting only when those do not reach the wanted order. Each row is a
 * pointer into a selection, and m_shown keeps that selection alive. On recordsChanged, follow()
 * fetches the new selection and removes, moves, inserts and updates rows, in that order. Moving
 * and updating look up each row's new position, which exists only once the vanished rows are gone.
 */
#include "services/library/LibraryItemModel.h"

#include "services/library/LibraryModel.h"

#include <QSet>

namespace glimpsehold {

namespace {

// The pointers are good only while the storage behind `records` lives, so the caller must keep the
// selection as long as the rows.
QList<const ScreenshotRecord *> rowsOf(const RecordSelection &records)
{
    QList<const ScreenshotRecord *> rows;
    rows.reserve(records.size());
    for (const ScreenshotRecord &record : records)
        rows.append(&record);
    return rows;
}

} // namespace

// Members are set in the order the header declares them: wanted() reads m_library and m_rows, and
// m_records then points into m_shown.
LibraryItemModel::LibraryItemModel(LibraryModel &library, Rows rows, QObject *parent)
    : QAbstractListModel(parent), m_library(library), m_rows(std::move(rows)), m_shown(wanted()),
      m_records(rowsOf(m_shown))
{
    // Once for every change, after the library's records hold it.
    connect(&m_library, &LibraryModel::recordsChanged, this, &LibraryItemModel::follow);
}

int LibraryItemModel::rowCount(const QModelIndex &parent) const
{
    // Rows have no children, so a valid parent counts none.
    return parent.isValid() ? 0 : int(m_records.size());
}

QVariant LibraryItemModel::data(const QModelIndex &index, int role) const
{
    // Rejects rows out of range, indexes of another model and child indexes, so at() below stays
    // within the list.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ScreenshotRecord &record = *m_records.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return m_library.displayName(record);
    case IdRole:
        return record.id;
    case RecordRole:
        // The variant holds a copy, which stays usable after the row points elsewhere.
        return QVariant::fromValue(record);
    case OriginalPathRole:
        return m_library.originalURL(record);
    default:
        return {};
    }
}

QHash<int, QByteArray> LibraryItemModel::roleNames() const
{
    // Starts from the base names so views can still ask for standard roles such as "display".
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(IdRole, "id");
    names.insert(RecordRole, "record");
    names.insert(OriginalPathRole, "originalPath");
    return names;
}

// Scans the rows themselves, so the answer is right even between the steps of follow().
std::optional<int> LibraryItemModel::row(const QUuid &id) const
{
    for (int row = 0; row < m_records.size(); ++row) {
        if (m_records.at(row)->id == id)
            return row;
    }
    return std::nullopt;
}

RecordSelection LibraryItemModel::wanted() const
{
    switch (m_rows.m_kind) {
    case Rows::Kind::inbox:
        return m_library.inboxRecords();
    case Rows::Kind::saved: {
        QList<ScreenshotRecord> records;
        for (const SavedFolderGroup &group : m_library.savedGroups())
            records << group.records;
        return RecordSelection::all(std::move(records));
    }
    case Rows::Kind::savedIn:
        for (const SavedFolderGroup &group : m_library.savedGroups()) {
            if (group.folderPath == m_rows.m_folderPath)
                return RecordSelection::all(group.records);
        }
        // No group has this path, so the list is empty and follow() takes away whatever rows are
        // left.
        return {};
    }
    return {};
}

void LibraryItemModel::follow()
{
    // Rows still point into what they were brought to last, kept until the end.
    const RecordSelection previous = std::exchange(m_shown, wanted());
    const RecordSelection &next = m_shown;
    QHash<QUuid, int> positions; // where each record goes
    positions.reserve(next.size());
    for (int position = 0; position < next.size(); ++position)
        positions.insert(next.at(position).id, position);

    // Must come first: for an id that is not in the table, value() in the later steps would give
    // 0, a real position.
    removeRowsMissingFrom(positions);
    moveRowsOutOfPlace(positions, next);
    insertRowsMissingFrom(next);
    updateChangedRows(next, positions);

    // The steps above keep every row the library did not change in its place;
    // should the library's order ever move one, the rows start afresh.
    bool inStep = m_records.size() == next.size();
    for (int row = 0; inStep && row < next.size(); ++row)
        inStep = m_records.at(row)->id == next.at(row).id;
    if (!inStep) {
        beginResetModel();
        m_records = rowsOf(next);
        endResetModel();
    }
}

void LibraryItemModel::removeRowsMissingFrom(const QHash<QUuid, int> &positions)
{
    // From the end, one run of neighbouring rows at a time.
    for (int last = int(m_records.size()) - 1; last >= 0; --last) {
        if (positions.contains(m_records.at(last)->id))
            continue;
        // With rows A, B, C, D and only A and D wanted, the run found from C is rows 1 to 2; the
        // scan then goes on at row 0.
        int first = last;
        while (first > 0 && !positions.contains(m_records.at(first - 1)->id))
            --first;
        beginRemoveRows({}, first, last);
        m_records.remove(first, last - first + 1);
        endRemoveRows();
        last = first;
    }
}

void LibraryItemModel::moveRowsOutOfPlace(const QHash<QUuid, int> &positions, const RecordSelection &next)
{
    // Only a changed record can change its place; the others keep their order.
    QSet<QUuid> changed;
    for (const ScreenshotRecord *record : std::as_const(m_records)) {
        const ScreenshotRecord &now = next.at(positions.value(record->id));
        // A new address alone is no change, as an equal record may sit in a new list; the same
        // address spares comparing the fields.
        if (&now != record && !(now == *record))
            changed.insert(record->id);
    }
    // The loop walks a copy because it takes ids out of `changed`, which then holds just the rows
    // still waiting to be placed.
    const QSet<QUuid> toPlace = changed;
    for (const QUuid &id : toPlace) {
        changed.remove(id);
        const int from = *row(id);
        const int position = positions.value(id);
        // Before the first placed row that goes after it.
        int to = int(m_records.size());
        for (int candidate = 0; candidate < m_records.size(); ++candidate) {
            const QUuid &other = m_records.at(candidate)->id;
            // Rows still waiting are no guide to the order, so they are passed over.
            if (other != id && !changed.contains(other) && positions.value(other) > position) {
                to = candidate;
                break;
            }
        }
        // `to` counts rows before the move, so both values mean the row already stands right;
        // beginMoveRows() refuses such a move.
        if (to == from || to == from + 1)
            continue;
        // Qt wants the row to insert before, QList the final index. Moving A to the end of A, B, C
        // gives from 0 and to 3, but move(0, 2).
        beginMoveRows({}, from, from, {}, to);
        m_records.move(from, to > from ? to - 1 : to);
        endMoveRows();
    }
}

void LibraryItemModel::insertRowsMissingFrom(const RecordSelection &next)
{
    QSet<QUuid> present;
    for (const ScreenshotRecord *record : std::as_const(m_records))
        present.insert(record->id);
    for (int position = 0; position < next.size();) {
        if (present.contains(next.at(position).id)) {
            ++position;
            continue;
        }
        // Joins neighbouring new records into one insert: rows A, D and wanted A, B, C, D give
        // position 1, end 3 and one insert of rows 1 to 2.
        int end = position;
        while (end < next.size() && !present.contains(next.at(end).id))
            ++end;
        beginInsertRows({}, position, end - 1);
        for (int inserted = position; inserted < end; ++inserted)
            m_records.insert(inserted, &next.at(inserted));
        endInsertRows();
        position = end;
    }
}

void LibraryItemModel::updateChangedRows(const RecordSelection &next, const QHash<QUuid, int> &positions)
{
    // Every row ends pointing into `next`; only a changed record is news.
    for (int row = 0; row < m_records.size(); ++row) {
        const ScreenshotRecord *current = &next.at(positions.value(m_records.at(row)->id));
        if (current == m_records.at(row))
            continue;
        const bool changed = !(*current == *m_records.at(row));
        // The pointer is replaced after the comparison, which needs the old record, and before the
        // signal, since a view may call data() at once.
        m_records[row] = current;
        if (changed)
            emit dataChanged(index(row), index(row));
    }
}

} // namespace glimpsehold
