#pragma once

#include <QList>
#include <QSet>
#include <QUuid>

#include <list>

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

    /// A claim on each of `ids`, made all at once and in their order, so
    /// none of them can be seen unclaimed while the first is being handled.
    [[nodiscard]] static std::list<IDClaim> all(QSet<QUuid> &set, const QList<QUuid> &ids)
    {
        std::list<IDClaim> claims;
        for (const QUuid &id : ids)
            claims.emplace_back(set, id);
        return claims;
    }

private:
    QSet<QUuid> &m_ids;
    QUuid m_id;
    bool m_owns;
};

} // namespace glimpsehold
