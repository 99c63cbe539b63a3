/*
 * Holds the collapsed folder paths as a set and converts them to and from newline-separated text.
 * A path missing from the set counts as expanded, so a folder not seen before starts out expanded.
 */
#include "models/SavedGroupExpansion.h"

#include <algorithm>

namespace glimpsehold {

SavedGroupExpansion::SavedGroupExpansion(const QString &storage)
{
    for (const QString &line : storage.split(u'\n', Qt::SkipEmptyParts))
        m_collapsed.insert(line);
}

QString SavedGroupExpansion::storage() const
{
    QStringList paths(m_collapsed.cbegin(), m_collapsed.cend());
    // Plain code-unit order, whatever the locale: the stored text stays the same everywhere.
    std::sort(paths.begin(), paths.end());
    return paths.join(u'\n');
}

void SavedGroupExpansion::toggle(const QString &folderPath)
{
    // remove() reports whether the path was there, so a collapsed path is now gone and only an
    // absent one gets inserted.
    if (!m_collapsed.remove(folderPath))
        m_collapsed.insert(folderPath);
}

void SavedGroupExpansion::collapseAll(const QStringList &folderPaths)
{
    for (const QString &path : folderPaths)
        m_collapsed.insert(path);
}

void SavedGroupExpansion::keepOnly(const QStringList &folderPaths)
{
    const QSet<QString> existing(folderPaths.cbegin(), folderPaths.cend());
    m_collapsed.intersect(existing);
}

bool SavedGroupExpansion::canCollapseAll(const QStringList &folderPaths) const
{
    // With no groups at all this is false.
    return std::any_of(folderPaths.cbegin(), folderPaths.cend(),
                       [this](const QString &path) { return !m_collapsed.contains(path); });
}

} // namespace glimpsehold
