#pragma once

#include "platform/settings/UserDefaults.h"

#include <QVariantMap>

namespace glimpsehold {

/// Settings kept in memory only, for tests. Values keep the form they would read
/// back from the settings file, so a test sees what a restart shows.
class MemoryUserDefaults final : public UserDefaults {
public:
    [[nodiscard]] QVariant object(const QString &key) const override;
    void remove(const QString &key) override;

protected:
    void store(const QString &key, const QVariant &value) override;

private:
    QVariantMap m_values;
};

} // namespace glimpsehold
