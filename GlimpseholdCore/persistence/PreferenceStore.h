#pragma once

#include "platform/UserDefaults.h"

#include <memory>

namespace glimpsehold {

/// What every preference store holds: the defaults it reads and writes. Stores
/// are values; copies share their defaults. A store keeps nothing of its own:
/// it reads when asked and writes when told.
class PreferenceStore {
public:
    /// `defaults` must not be null. Each store takes this constructor over.
    explicit PreferenceStore(std::shared_ptr<UserDefaults> defaults);

    [[nodiscard]] const std::shared_ptr<UserDefaults> &defaults() const { return m_defaults; }

protected:
    [[nodiscard]] UserDefaults &stored() const { return *m_defaults; }

private:
    std::shared_ptr<UserDefaults> m_defaults;
};

} // namespace glimpsehold
