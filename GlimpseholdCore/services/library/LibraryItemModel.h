#pragma once

#include "models/RecordSelection.h"
#include "models/ScreenshotRecord.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace glimpsehold {

class LibraryModel;

/// The records of one list a view shows, as rows of an item model: the Inbox
/// (the library window's and the tray's), everything saved, or one saved
/// folder. Rows are in the library's own order (LibraryModel::inboxRecords,
/// savedGroups) and follow every change of the library with the inserts,
/// removals, moves and dataChanged it needs; one change never resets the model.
class LibraryItemModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        IdRole = Qt::UserRole + 1, // QUuid
        RecordRole,                // ScreenshotRecord
        OriginalPathRole,          // the library image's path
    };

    /// Which records are rows.
    class Rows {
    public:
        /// Records without a saved file, newest first.
        [[nodiscard]] static Rows inbox() { return Rows(Kind::inbox, {}); }
        /// Every saved record, folder by folder.
        [[nodiscard]] static Rows saved() { return Rows(Kind::saved, {}); }
        /// The records saved into one folder (a standardized path), newest save first.
        [[nodiscard]] static Rows savedIn(const QString &folderPath) { return Rows(Kind::savedIn, folderPath); }

    private:
        friend class LibraryItemModel;
        enum class Kind { inbox, saved, savedIn };
        Rows(Kind kind, QString folderPath) : m_kind(kind), m_folderPath(std::move(folderPath)) {}
        Kind m_kind;
        QString m_folderPath;
    };

    /// `library` must outlive the model.
    LibraryItemModel(LibraryModel &library, Rows rows, QObject *parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] QUuid id(int row) const { return m_records.at(row)->id; }
    /// The row of a record, none when it is no row of this model.
    [[nodiscard]] std::optional<int> row(const QUuid &id) const;

private:
    /// The rows as the library's records stand now.
    [[nodiscard]] RecordSelection wanted() const;
    /// Brings the rows to wanted() one step at a time.
    void follow();
    void removeRowsMissingFrom(const QHash<QUuid, int> &positions);
    void moveRowsOutOfPlace(const QHash<QUuid, int> &positions, const RecordSelection &next);
    void insertRowsMissingFrom(const RecordSelection &next);
    void updateChangedRows(const RecordSelection &next, const QHash<QUuid, int> &positions);

    LibraryModel &m_library;
    Rows m_rows;
    // What the rows were last brought to; it keeps the records they point to
    // alive, so a large Inbox is never copied.
    RecordSelection m_shown;
    QList<const ScreenshotRecord *> m_records;
};

} // namespace glimpsehold
