#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <chrono>
#include <limits>

namespace glimpsehold::FilesByName {

/// How far a search may go.
struct Bounds {
    std::chrono::steady_clock::time_point deadline;
    int folders = std::numeric_limits<int>::max(); // folders read at most, over all roots
};

/// The plain files (never links) whose names are among `names` (encoded
/// file names, QFile::encodeName) below each of `roots` in turn, nearest
/// first within each: for each name found, its paths. Each root is searched
/// on its own file system only: never into another one, never through a
/// link and never into a hidden folder below it; a folder reached twice is
/// read once. Stops at the bounds. Reads whole folder trees: never on the
/// GUI thread.
[[nodiscard]] QHash<QByteArray, QStringList> below(const QSet<QByteArray> &names, const QStringList &roots,
                                                   Bounds bounds);

} // namespace glimpsehold::FilesByName
