#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace glimpsehold {

class LibraryModel;

/// A removal the user asked for in the library window, with what it came to
/// as words for the user. The Inbox, the Saved section, its banner and the
/// inspector each report it in their own place.
namespace UserTrash {

struct Outcome {
    std::optional<QString> thrown; // nothing was removed: why
    QStringList failures;          // files that stayed, one a line

    /// Every problem, one a line: why nothing was removed, or what stayed.
    [[nodiscard]] QStringList problems() const { return thrown ? QStringList{*thrown} : failures; }
};

/// Moves `ids` to the Trash as the user's removal. Never throws.
QCoro::Task<Outcome> run(LibraryModel &library, QList<QUuid> ids);
QCoro::Task<Outcome> run(LibraryModel &library, QUuid id);

} // namespace UserTrash
} // namespace glimpsehold
