#pragma once

#include "models/ScreenshotRecord.h"
#include "services/library/FolderSearch.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace glimpsehold {

/// What the folder finder lists for a query: with nothing typed, the recent
/// save folders that still hold saved screenshots ("Recent"), else every
/// folder by name ("All Folders"); while searching, the ranked matches under
/// no title.
struct FolderFinderListing {
    static constexpr qsizetype recentLimit = 5;

    std::optional<QString> title;
    QList<FolderSearch::Entry> rows;

    [[nodiscard]] static FolderFinderListing make(const QList<SavedFolderGroup> &groups, const QStringList &recentPaths,
                                                  const QString &query);

    /// Nothing but spaces and tabs: nothing to search for.
    [[nodiscard]] static bool isQueryEmpty(const QString &query);
    /// Whether the card shows its list area and footer under the field.
    [[nodiscard]] bool showsList(const QString &query) const { return !rows.isEmpty() || !isQueryEmpty(query); }
    /// The height of the list area: up to six rows of 52 px under the title's
    /// 24, with 6 px above and below; taller listings scroll. Without rows, one
    /// line of 52 px.
    [[nodiscard]] int listAreaHeight() const;
    static constexpr int rowHeight = 52;
    static constexpr int titleHeight = 24;
    static constexpr qsizetype visibleRows = 6;
    static constexpr int listPadding = 6;
    /// The line the list area shows when no row matches `query`.
    [[nodiscard]] static QString noRowsText(const QString &query, bool hasSavedFolders);
    /// "3 folders", beside the field; "1 folder".
    [[nodiscard]] static QString folderCountText(qsizetype count);

    /// The row's folder, none outside the rows.
    [[nodiscard]] std::optional<QString> pathAt(int row) const;
    [[nodiscard]] QStringList paths() const;

    friend bool operator==(const FolderFinderListing &, const FolderFinderListing &) = default;
};

} // namespace glimpsehold
