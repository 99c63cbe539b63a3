// Saving a record into a folder. Not written yet: the operations keep their
// final signatures so callers can be built against them.

#include "services/LibraryModel.h"

#include <stdexcept>

namespace glimpsehold {

QCoro::Task<QString> LibraryModel::exportRecord(QUuid id, QString stem, QString folder)
{
    Q_UNUSED(id)
    Q_UNUSED(stem)
    Q_UNUSED(folder)
    throw std::logic_error("saving records is not available yet");
    co_return QString();
}

void LibraryModel::forgetPendingExports(const QSet<QUuid> &ids)
{
    Q_UNUSED(ids)
}

} // namespace glimpsehold
