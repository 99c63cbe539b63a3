#pragma once

#include "services/folderfinder/FolderFinderListing.h"

#include <QAbstractListModel>
#include <QHash>
#include <QStringList>

#include <optional>

namespace glimpsehold {

class FolderFinderModel;
class LibraryModel;

/// The folder finder's listing as the rows of a list view: the listing's
/// title first when it has one, then one row per folder. It follows the typed
/// query, the selection, the saved screenshots and the recent folders.
class FolderFinderListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum class Kind { title, folder };
    enum Role {
        KindRole = Qt::UserRole + 1, // Kind
        PathRole,                    // QString, the folder as stored
        ShownPathRole,               // QString, the home folder written "~"
        CountRole,                   // qsizetype, saved screenshots in the folder
        MatchRangesRole,             // QList<TextRange> of the query's words in the name
        ThumbnailPathsRole,          // QStringList, the newest saves' images, at most three
        SelectedRole,                // bool
        ListingRowRole,              // int, the folder's place in the listing
    };
    static constexpr qsizetype thumbnailsPerRow = 3;

    /// `library` and `finder` must outlive the model; `home` is abbreviated
    /// to "~" in the paths shown.
    FolderFinderListModel(LibraryModel &library, FolderFinderModel &finder, QString home,
                          QObject *parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex &index) const override;

    [[nodiscard]] const FolderFinderListing &listing() const { return m_listing; }
    [[nodiscard]] bool hasSavedFolders() const { return !m_thumbnails.isEmpty(); }
    [[nodiscard]] qsizetype savedFolderCount() const { return m_thumbnails.size(); }

    /// The listing's row shown at `index`, none for the title.
    [[nodiscard]] std::optional<int> listingRow(const QModelIndex &index) const;
    /// Where the listing's row is shown.
    [[nodiscard]] QModelIndex indexOfListingRow(int row) const;

signals:
    /// The listing or the folders behind it changed (after the rows did).
    void listingChanged();

private:
    /// Reads the saved folders again, then shows them.
    void readLibrary();
    /// Lists the folders read last for the query and the recent folders of now.
    void refresh() { show(m_thumbnails); }
    void show(const QHash<QString, QStringList> &thumbnails);
    void selectionChanged();
    [[nodiscard]] int titleRows() const { return m_listing.title ? 1 : 0; }

    LibraryModel &m_library;
    FolderFinderModel &m_finder;
    QString m_home;
    QList<SavedFolderGroup> m_groups; // read when the library changes, not on every key
    FolderFinderListing m_listing;
    QHash<QString, QStringList> m_thumbnails; // every saved folder's newest images
    int m_shownSelection = 0;
};

} // namespace glimpsehold
