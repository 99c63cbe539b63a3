#include "looks/AppIconCache.h"

namespace glimpsehold {

AppIconCache::AppIconCache(Resolver resolver)
    : m_resolver(std::move(resolver))
{
}

std::optional<QIcon> AppIconCache::icon(const std::optional<QString> &identifier)
{
    if (!identifier || identifier->isEmpty())
        return std::nullopt;
    auto stored = m_icons.constFind(*identifier);
    if (stored == m_icons.constEnd()) {
        const std::optional<QIcon> found = m_resolver(*identifier);
        if (!found)
            return std::nullopt;
        stored = m_icons.insert(*identifier, *found);
    }
    if (stored->isNull())
        return std::nullopt;
    return *stored;
}

} // namespace glimpsehold
