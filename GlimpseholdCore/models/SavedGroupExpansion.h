#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace glimpsehold {

/// Which saved folder groups are collapsed, as kept in the setting
/// "collapsedSavedFolders": one folder path a line, sorted by plain string
/// order, each once; the empty text means every group is expanded. Paths are
/// compared exactly as the groups name them (no case folding, no trimming).
class SavedGroupExpansion {
public:
    SavedGroupExpansion() = default;
    /// Reads the stored text; blank lines are ignored, any other line counts.
    explicit SavedGroupExpansion(const QString &storage);

    /// The text to store.
    [[nodiscard]] QString storage() const;
    [[nodiscard]] const QSet<QString> &collapsedPaths() const { return m_collapsed; }
    [[nodiscard]] bool isCollapsed(const QString &folderPath) const { return m_collapsed.contains(folderPath); }

    /// Collapses an expanded group, expands a collapsed one.
    void toggle(const QString &folderPath);
    void expand(const QString &folderPath) { m_collapsed.remove(folderPath); }
    /// Collapses every one of these groups; those collapsed already stay so.
    void collapseAll(const QStringList &folderPaths);
    /// Forgets every stored path, also those of folders without a group now.
    void expandAll() { m_collapsed.clear(); }
    /// Keeps only the paths of groups that still exist.
    void keepOnly(const QStringList &folderPaths);

    /// "Expand All" has something to do: anything is stored.
    [[nodiscard]] bool canExpandAll() const { return !m_collapsed.isEmpty(); }
    /// "Collapse All" has something to do: one of these groups is expanded.
    [[nodiscard]] bool canCollapseAll(const QStringList &folderPaths) const;

    friend bool operator==(const SavedGroupExpansion &, const SavedGroupExpansion &) = default;

private:
    QSet<QString> m_collapsed;
};

} // namespace glimpsehold
