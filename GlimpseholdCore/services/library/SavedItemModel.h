#pragma once

#include "models/ScreenshotRecord.h"
#include "services/library/LibraryItemModel.h"

#include <QAbstractItemModel>
#include <QList>

#include <optional>

namespace glimpsehold {

class LibraryModel;

/// The Saved section as a tree: one row per folder in the library's order of
/// groups (LibraryModel::savedGroups), and under each the records saved
/// there, newest save first. Folders come and go with inserts and removals,
/// a folder whose records changed tells with dataChanged, and each folder's
/// rows follow its LibraryItemModel step by step; one change never resets
/// the model.
class SavedItemModel final : public QAbstractItemModel {
    Q_OBJECT
public:
    /// A folder row answers these; a record row answers LibraryItemModel's roles.
    enum Role {
        FolderPathRole = LibraryItemModel::OriginalPathRole + 1, // QString, standardized
        GroupRole,                                               // SavedFolderGroup
    };

    /// `library` must outlive the model.
    explicit SavedItemModel(LibraryModel &library, QObject *parent = nullptr);

    [[nodiscard]] QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    [[nodiscard]] QModelIndex parent(const QModelIndex &child) const override;
    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    /// The row of a folder, none when it has no group.
    [[nodiscard]] std::optional<int> row(const QString &folderPath) const;
    [[nodiscard]] const SavedFolderGroup &group(int row) const { return m_folders.at(row).group; }
    /// The records of a folder's row as a list of their own, for a view that
    /// shows one folder. It lives as long as the row, and until the next turn
    /// of the event loop after the row goes, so a view going with the row may
    /// still finish what it does.
    [[nodiscard]] LibraryItemModel &records(int row) const { return *m_folders.at(row).records; }

private:
    struct Folder {
        SavedFolderGroup group;
        LibraryItemModel *records = nullptr;
        /// Its records model is starting afresh: the rows read none meanwhile.
        bool resetting = false;
    };

    void follow();
    [[nodiscard]] Folder makeFolder(const SavedFolderGroup &group);
    void dropFolders(const QList<Folder> &folders);
    [[nodiscard]] int folderRow(const QObject *records) const;
    [[nodiscard]] QModelIndex folderIndex(const QObject *records) const;

    LibraryModel &m_library;
    QList<Folder> m_folders;
};

} // namespace glimpsehold
