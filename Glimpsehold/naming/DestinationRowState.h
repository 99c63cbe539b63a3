#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace glimpsehold {

/// What the "Save to" row shows and offers for the naming window's state:
/// decided here, drawn by DestinationRow.
struct DestinationRowState {
    static inline const QString title = u"Save to"_qs;
    static inline const QString placeholder = u"Choose a folder…"_qs;
    static inline const QString unavailableWarning = u"This folder is unavailable. Choose another folder."_qs;
    static inline const QString changeTitle = u"Change…"_qs;
    static inline const QString recentTitle = u"Recent Folders"_qs;

    /// One entry of "Recent Folders": "Shots — ~/Pictures/Shots".
    struct RecentFolder {
        QString path;
        QString label;
        friend bool operator==(const RecentFolder &, const RecentFolder &) = default;
    };

    /// The chosen folder's own name; none shows the placeholder instead.
    std::optional<QString> folderName;
    /// Its path with the home folder as "~".
    QString folderPath;
    /// The chosen folder cannot take the file (missing, not a folder, not writable).
    bool showsWarning = false;
    bool canChange = true;
    bool canPickRecent = false;
    /// Every recent folder as stored, most recent first: the chosen one and
    /// vanished ones too.
    QList<RecentFolder> recentFolders;

    /// `destination` is the chosen folder, `available` whether the last check
    /// of it passed, `recentPaths` the recent save folders in order.
    [[nodiscard]] static DestinationRowState of(const std::optional<QString> &destination, bool available,
                                                bool isSaving, const QStringList &recentPaths, const QString &home);

    friend bool operator==(const DestinationRowState &, const DestinationRowState &) = default;
};

} // namespace glimpsehold
