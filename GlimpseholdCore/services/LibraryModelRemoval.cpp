// Removal, staging in "Trashing" and undo. Not written yet: nothing is ever
// pending, so undoing, finalizing and the launch recovery have nothing to do.

#include "services/LibraryModel.h"

#include "platform/FileTrasher.h"

#include <stdexcept>

namespace glimpsehold {

LibraryModel::TrashOutcome LibraryModel::moveToTrash(const QList<QUuid> &ids, RemovalReason reason)
{
    Q_UNUSED(ids)
    Q_UNUSED(reason)
    throw std::logic_error("removing records is not available yet");
}

QCoro::Task<> LibraryModel::undoLastRemoval()
{
    co_return;
}

void LibraryModel::finalizePendingRemoval()
{
}

void LibraryModel::recoverInterruptedTrash()
{
}

} // namespace glimpsehold
