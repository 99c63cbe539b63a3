#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace glimpsehold {

/// A suite of stored settings, keyed by text. Values keep their types across
/// a restart: a bool reads back as a bool, a one-item list as a list.
/// An absent value, or one of another type than asked for, reads as none and
/// the caller uses its default.
class UserDefaults {
public:
    virtual ~UserDefaults() = default;

    /// The stored value, or an invalid QVariant when there is none.
    [[nodiscard]] virtual QVariant object(const QString &key) const = 0;
    virtual void set(const QString &key, const QVariant &value) = 0;
    virtual void remove(const QString &key) = 0;

    // Typed reads. Each answers none when the key is absent or holds a value
    // that cannot stand for the asked type.
    [[nodiscard]] std::optional<QString> string(const QString &key) const;
    [[nodiscard]] std::optional<bool> boolean(const QString &key) const;
    [[nodiscard]] std::optional<qint64> integer(const QString &key) const;
    [[nodiscard]] std::optional<double> number(const QString &key) const;
    [[nodiscard]] std::optional<QStringList> stringList(const QString &key) const;
    [[nodiscard]] std::optional<QVariantList> list(const QString &key) const;
    [[nodiscard]] std::optional<QVariantMap> dictionary(const QString &key) const;
};

} // namespace glimpsehold
