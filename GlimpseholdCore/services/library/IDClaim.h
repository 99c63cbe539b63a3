#pragma once

#include <QSet>
#include <QUuid>

namespace glimpsehold {

/// Holds a record's id in a set of ids (the saves in flight, the records
/// whose files are being written) for as long as it lives, so every way out
/// of an operation, a thrown error included, lets go of it. A claim on an id
/// the set already holds leaves it to its first holder, who lets go of it.
class IDClaim {
public:
    IDClaim(QSet<QUuid> &ids, const QUuid &id) : m_ids(ids), m_id(id), m_owns(!ids.contains(id))
    {
        m_ids.insert(m_id);
    }
    ~IDClaim()
    {
        if (m_owns)
            m_ids.remove(m_id);
    }
    IDClaim(const IDClaim &) = delete;
    IDClaim &operator=(const IDClaim &) = delete;

private:
    QSet<QUuid> &m_ids;
    QUuid m_id;
    bool m_owns;
};

} // namespace glimpsehold
