#pragma once

#include <QList>
#include <QUuid>

namespace glimpsehold {

/// What start-up uses of the naming window's coordinator; filled by it.
class NamingPlace {
public:
    virtual ~NamingPlace() = default;
    /// Drops removed records from the naming queue.
    virtual void recordsRemoved(const QList<QUuid> &ids) = 0;
};

} // namespace glimpsehold
