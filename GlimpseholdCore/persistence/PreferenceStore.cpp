#include "persistence/PreferenceStore.h"

namespace glimpsehold {

PreferenceStore::PreferenceStore(std::shared_ptr<UserDefaults> defaults)
    : m_defaults(std::move(defaults))
{
    Q_ASSERT(m_defaults);
}

} // namespace glimpsehold
