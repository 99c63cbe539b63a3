/*
 * Awaits a removal by the library and gathers a returned list of failures or a caught exception
 * into one Outcome, which stays empty when all went well.
 */
#include "library/UserTrash.h"

#include "models/UserFacingError.h"
#include "services/library/LibraryModel.h"

#include <QLoggingCategory>

namespace glimpsehold::UserTrash {

namespace {
Q_LOGGING_CATEGORY(lcUserTrash, "glimpsehold.library.trash")
} // namespace

QCoro::Task<Outcome> run(LibraryModel &library, QList<QUuid> ids)
{
    Outcome outcome;
    try {
        // The library is held by reference across this wait, so it must outlive the task.
        const LibraryModel::TrashOutcome trashed =
            co_await library.moveToTrash(std::move(ids), LibraryModel::RemovalReason::user);
        outcome.failures = trashed.failures;
    } catch (const std::exception &error) {
        // Only errors not meant for the user are logged; both kinds become text for the Outcome.
        if (!isUserFacing(error))
            qCWarning(lcUserTrash) << "unexpected failure:" << error.what();
        outcome.thrown = userFacingText(error);
    }
    co_return outcome;
}

QCoro::Task<Outcome> run(LibraryModel &library, QUuid id)
{
    // Made here, not in a coroutine: g++ 12 mishandles braced lists inside one.
    QList<QUuid> ids{id};
    return run(library, std::move(ids));
}

} // namespace glimpsehold::UserTrash
