#pragma once

#include "services/library/IDClaim.h"

#include <QList>
#include <QSet>
#include <QUuid>

#include <list>

namespace glimpsehold {

/// The records a save, a removal or the rewrite of a saved file is at,
/// shared by the library model's parts: following the file manager leaves
/// them alone, as a file our own work moves or writes is no deletion by the
/// user. Whoever works on a record claims it for as long as the work runs
/// (IDClaim), so every way out lets go of it.
class BusyRecords {
public:
    [[nodiscard]] bool contains(const QUuid &id) const { return m_ids.contains(id); }
    /// Held until the claim ends; an id held already stays with its first holder.
    [[nodiscard]] IDClaim claim(const QUuid &id) { return IDClaim(m_ids, id); }
    /// A claim on each of `ids`, made all at once and in their order.
    [[nodiscard]] std::list<IDClaim> claimAll(const QList<QUuid> &ids) { return IDClaim::all(m_ids, ids); }

private:
    QSet<QUuid> m_ids;
};

} // namespace glimpsehold
