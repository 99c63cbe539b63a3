#pragma once

#include "platform/files/ExclusiveRename.h"
#include "platform/files/FileCalls.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace glimpsehold {

/// "Trashing": where a removal keeps each record's library copy while it can
/// be undone. Each record has a folder of its own, named by its id, holding
/// the copy and, while the removal has sent the record's saved file to the
/// Trash and that is not settled yet, a hidden mark saying so. The mark lets
/// the next launch finish or undo what a crash cut short.
///
/// Nothing here is reached through a link: the folders and copies are looked
/// at without following links, so a link planted in "Trashing" (say, one
/// named like an id and pointing at the user's Documents) is never followed
/// and nothing of its target is moved or trashed.
class StagingFolder {
public:
    /// What a record's folder holds, as found at launch.
    struct Leftover {
        QUuid id;
        QString folder;              // named by the id, in either letter case
        std::optional<QString> copy; // the staged copy: a plain file, never a link
        bool marked = false;         // its saved file went to the Trash
    };

    StagingFolder(QString path, FileCalls &files) : m_path(std::move(path)), m_files(&files) {}

    [[nodiscard]] const QString &path() const { return m_path; }
    [[nodiscard]] QString folderOf(const QUuid &id) const;

    /// Moves `original` into the record's folder as `name` without replacing
    /// anything; `staged` is where it went. 0 or an errno.
    [[nodiscard]] int stage(const QUuid &id, const QString &original, const QString &name, QString &staged);
    /// Moves a staged copy back unless something took its place (it then
    /// stays), and removes its folder once it is empty.
    void unstage(const QString &staged, const QString &original);

    /// Notes that the record's saved file is about to go to the Trash, with
    /// `note` (what tells the file in the Trash, best effort). 0 or an errno.
    [[nodiscard]] int mark(const QUuid &id, const QByteArray &note = {});
    /// What the record's mark says; none when there is no mark (or a link).
    [[nodiscard]] std::optional<QByteArray> markNote(const QUuid &id) const;
    /// Settles it: removes the mark in `folder` (a record's folder), and the
    /// folder once it is empty.
    void unmark(const QString &folder);
    void unmark(const QUuid &id) { unmark(folderOf(id)); }

    /// Removes a record's folder, and "Trashing", where they are empty.
    void removeIfEmpty(const QString &folder);
    /// Removes "Trashing" when it is empty.
    void removeIfEmpty();

    /// Every record folder left in "Trashing", in name order. Entries not
    /// named by an id, and anything that is not a plain folder, are left alone.
    [[nodiscard]] QList<Leftover> leftovers() const;

private:
    /// Makes "Trashing" and the record's folder, private to the user; an
    /// existing plain folder is fine, a link never is. 0 or an errno.
    [[nodiscard]] int makeFolder(const QUuid &id);

    QString m_path;
    FileCalls *m_files;
};

} // namespace glimpsehold
