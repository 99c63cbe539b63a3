#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace glimpsehold {

/// The bookmarks that led nowhere, remembered for as long as none of the
/// folders a search for them looks into has changed. Resolving a bookmark
/// searches the folder trees around the file; with hundreds of saved files
/// missing, every refresh would search them all again. A file that comes
/// back anywhere a search would find it changes one of these folders, so a
/// remembered miss never hides a file that could be followed.
class BookmarkMisses {
public:
    /// The state of the folders searched for a file that was at `filePath`,
    /// taken before the search so a change made during it is noticed.
    /// None when the trees are too large to keep watch over: such misses are
    /// searched again every time.
    [[nodiscard]] std::optional<QString> prepare(const QString &filePath);
    /// Remembers that `bookmark` led nowhere; `survey` is what prepare() gave.
    void remember(const QByteArray &bookmark, const QString &survey);
    [[nodiscard]] bool contains(const QByteArray &bookmark) const { return m_misses.contains(bookmark); }

    /// Forgets every miss whose folders changed since they were looked at.
    /// Run before each round of resolving.
    void revalidate();

    [[nodiscard]] qsizetype size() const { return m_misses.size(); }

private:
    struct FolderStamp {
        QByteArray path;
        bool followsLink = false; // the search roots are reached through links too
        bool exists = false;
        quint64 device = 0;
        quint64 inode = 0;
        qint64 modified = 0; // nanoseconds
        qint64 changed = 0;  // nanoseconds
        friend bool operator==(const FolderStamp &, const FolderStamp &) = default;
    };

    static FolderStamp stampOf(const QByteArray &path, bool followsLink);
    static std::optional<QList<FolderStamp>> survey(const QByteArray &folder);

    QHash<QString, QList<FolderStamp>> m_surveys; // by the missing file's folder
    QHash<QByteArray, QString> m_misses;          // bookmark → its survey
};

} // namespace glimpsehold
