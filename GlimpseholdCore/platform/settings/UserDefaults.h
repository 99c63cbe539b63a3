#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace glimpsehold {

/// A suite of stored settings, keyed by text. Values keep their types across
/// a restart: a bool reads back as a bool, a one-item list as a list.
/// An absent value, or one of another type than asked for, reads as none and
/// the caller uses its default.
///
/// What can be stored: bools, whole and fractional numbers, texts, bytes, and
/// lists and dictionaries of these. A value reads back the same in memory and
/// after a restart (see DefaultsJson::roundTripped): a QStringList reads back
/// as a list of texts, a whole double may read back as an integer.
class UserDefaults {
public:
    virtual ~UserDefaults() = default;

    /// The stored value, or an invalid QVariant when there is none.
    [[nodiscard]] virtual QVariant object(const QString &key) const = 0;
    /// Stores the value in the form it reads back after a restart; an invalid
    /// QVariant removes the key.
    void set(const QString &key, const QVariant &value);
    virtual void remove(const QString &key) = 0;
    /// What reading the settings found that the user must hear of (a
    /// damaged file set aside), once: none after the first call.
    [[nodiscard]] virtual std::optional<QString> takeReadNotice() { return std::nullopt; }

    // Typed reads. Each answers none when the key is absent or holds a value
    // that cannot stand for the asked type:
    //   string      a text only; a number is no text
    //   boolean     a bool; a number (zero is false); the texts true/false,
    //               yes/no, 1/0 in any letter case
    //   integer     a whole number; a fractional number, a bool or a text is none
    //   number      any number; a bool or a text is none
    //   stringList  a list whose every item is a text (a lone text is no list)
    //   list        any list
    //   dictionary  a dictionary
    //   data        bytes
    [[nodiscard]] std::optional<QString> string(const QString &key) const;
    [[nodiscard]] std::optional<bool> boolean(const QString &key) const;
    [[nodiscard]] std::optional<qint64> integer(const QString &key) const;
    [[nodiscard]] std::optional<double> number(const QString &key) const;
    [[nodiscard]] std::optional<QStringList> stringList(const QString &key) const;
    [[nodiscard]] std::optional<QVariantList> list(const QString &key) const;
    [[nodiscard]] std::optional<QVariantMap> dictionary(const QString &key) const;
    [[nodiscard]] std::optional<QByteArray> data(const QString &key) const;

    // The same readings of a value at hand, such as an item of a stored list.
    [[nodiscard]] static std::optional<QString> asString(const QVariant &value);
    [[nodiscard]] static std::optional<bool> asBoolean(const QVariant &value);
    [[nodiscard]] static std::optional<qint64> asInteger(const QVariant &value);
    [[nodiscard]] static std::optional<double> asNumber(const QVariant &value);
    [[nodiscard]] static std::optional<QStringList> asStringList(const QVariant &value);
    [[nodiscard]] static std::optional<QVariantList> asList(const QVariant &value);
    [[nodiscard]] static std::optional<QVariantMap> asDictionary(const QVariant &value);
    [[nodiscard]] static std::optional<QByteArray> asData(const QVariant &value);

protected:
    /// Keeps a value that is already in its read-back form, never invalid.
    virtual void store(const QString &key, const QVariant &value) = 0;
};

} // namespace glimpsehold
