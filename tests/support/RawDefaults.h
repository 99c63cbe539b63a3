#pragma once

#include "platform/settings/UserDefaults.h"

#include <QVariantMap>

namespace glimpsehold::test {

/// Settings in memory whose raw values a test can set and read directly,
/// including values of a type no store would write.
class RawDefaults final : public UserDefaults {
public:
    QVariant object(const QString &key) const override { return values.value(key); }
    void remove(const QString &key) override { values.remove(key); }

    QVariantMap values;

protected:
    void store(const QString &key, const QVariant &value) override { values.insert(key, value); }
};

} // namespace glimpsehold::test
