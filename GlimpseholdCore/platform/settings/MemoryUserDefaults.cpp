/*
 * Keeps settings in a map that goes with the object; an absent key reads as an invalid QVariant.
 */
#include "platform/settings/MemoryUserDefaults.h"

namespace glimpsehold {

QVariant MemoryUserDefaults::object(const QString &key) const
{
    return m_values.value(key);
}

void MemoryUserDefaults::store(const QString &key, const QVariant &value)
{
    m_values.insert(key, value);
}

void MemoryUserDefaults::remove(const QString &key)
{
    m_values.remove(key);
}

} // namespace glimpsehold
