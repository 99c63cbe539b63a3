#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace glimpsehold {

/// The folders the user saved into: the last one, and the recent ones, most
/// recent first, each once.
struct FolderPreferences {
    static constexpr qsizetype maxRecent = 5;

    std::optional<QString> lastDestinationPath;
    QStringList recentFolderPaths;

    /// Remembers the folder of a successful save, "." and ".." resolved: it
    /// becomes the last folder and moves to the front of the recent ones; the
    /// oldest falls off beyond maxRecent.
    void recordSuccessfulDestination(const QString &folderPath);

    /// The last folder as a file URL that names a folder (a trailing slash).
    [[nodiscard]] std::optional<QUrl> lastDestination() const;
    /// The recent folders as file URLs that name folders, in the same order.
    [[nodiscard]] QList<QUrl> recentFolders() const;

    friend bool operator==(const FolderPreferences &, const FolderPreferences &) = default;
};

} // namespace glimpsehold
