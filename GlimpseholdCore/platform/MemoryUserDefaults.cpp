/*
 * Keeps settings in a map in memory, each value first passed through the DefaultsJson round trip.
 */
#include "platform/MemoryUserDefaults.h"

#include "platform/DefaultsJson.h"

namespace glimpsehold {

QVariant MemoryUserDefaults::object(const QString &key) const
{
    return m_values.value(key);
}

void MemoryUserDefaults::set(const QString &key, const QVariant &value)
{
    const QVariant stored = DefaultsJson::roundTripped(value);
    // A value that does not survive the round trip clears the key rather than leaving its old
    // value.
    if (!stored.isValid()) {
        remove(key);
        return;
    }
    m_values.insert(key, stored);
}

void MemoryUserDefaults::remove(const QString &key)
{
    m_values.remove(key);
}

} // namespace glimpsehold
