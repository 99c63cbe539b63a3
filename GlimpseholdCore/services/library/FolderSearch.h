#pragma once

#include "models/ScreenshotRecord.h"
#include "services/library/TextFolding.h"

#include <QList>
#include <QString>
#include <QStringList>

/// The ranking behind the folder finder: the folders that hold saved
/// screenshots, matched against a few typed letters.
namespace glimpsehold::FolderSearch {

/// One folder to search.
struct Entry {
    QString path;     // as the records store it; also the identity
    QString name;     // the folder's own name, as shown
    qsizetype count = 0;

    [[nodiscard]] const QString &id() const { return path; }
    friend bool operator==(const Entry &, const Entry &) = default;
};

/// One entry per group, in the groups' order.
[[nodiscard]] QList<Entry> entries(const QList<SavedFolderGroup> &groups);

/// The entries that match every word of `query`, best first: a name that
/// begins with a word beats a word of the name that does, which beats a name
/// that merely contains it; a word found only in the path still matches.
/// Ties, and an empty query, go by name in file-manager order, then by path.
[[nodiscard]] QList<Entry> results(const QList<Entry> &entries, const QString &query);

/// The entries of `recentPaths`, in that order, at most `limit`; paths that no
/// longer hold saved screenshots are skipped.
[[nodiscard]] QList<Entry> recent(const QList<Entry> &entries, const QStringList &recentPaths,
                                  qsizetype limit);

/// Where each word of `query` first occurs in `name`, in query order, for
/// highlighting; ranges index `name` as given.
[[nodiscard]] QList<TextRange> matchRanges(const QString &name, const QString &query);

} // namespace glimpsehold::FolderSearch
