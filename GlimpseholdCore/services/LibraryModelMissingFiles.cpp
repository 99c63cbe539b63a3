// Missing originals and saved files: which are missing, finding a moved one
// by hand, re-creating one from the library's copy. Not written yet: no file
// counts as missing.

#include "services/LibraryModel.h"

#include "platform/VolumeRule.h"

#include <stdexcept>

namespace glimpsehold {

void LibraryModel::refreshFileStatus()
{
}

void LibraryModel::locateExport(const QUuid &id, const QString &path)
{
    Q_UNUSED(id)
    Q_UNUSED(path)
    throw std::logic_error("locating saved files is not available yet");
}

QCoro::Task<QString> LibraryModel::restoreExport(QUuid id)
{
    Q_UNUSED(id)
    throw std::logic_error("restoring saved files is not available yet");
    co_return QString();
}

QCoro::Task<LibraryModel::RestoreOutcome> LibraryModel::restoreMissingExports()
{
    co_return RestoreOutcome{};
}

QString LibraryModel::existingExportURL(const QUuid &id)
{
    Q_UNUSED(id)
    throw std::logic_error("finding saved files is not available yet");
}

bool LibraryModel::volumeIsConnected(const QString &path) const
{
    return VolumeRule::isConnected(path, m_mountTable->current());
}

void LibraryModel::setMountTable(std::shared_ptr<MountTable> table)
{
    m_mountTable = std::move(table);
}

} // namespace glimpsehold
