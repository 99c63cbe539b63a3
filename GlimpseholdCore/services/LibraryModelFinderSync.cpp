// Following the file manager: the folder watcher and reconciling records whose
// saved files were deleted or moved there. Not written yet: nothing is watched
// and reconciling removes nothing.

#include "services/LibraryModel.h"

namespace glimpsehold {

QList<QUuid> LibraryModel::reconcileWithFinder()
{
    return {};
}

void LibraryModel::startWatchingFinder()
{
}

void LibraryModel::updateWatchedFolders()
{
}

} // namespace glimpsehold
