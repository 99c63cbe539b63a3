#pragma once

#include "platform/UserDefaults.h"

#include <QSettings>

#include <memory>

namespace glimpsehold {

/// Settings of one suite in a JSON file of their own, through QSettings with a
/// format that keeps every value's type (INI would read a bool back as text and
/// a one-item list as a text). Every write reaches the file at once. A file
/// that cannot be read as a JSON object reads as empty; the next write replaces
/// it with the values written since.
class SettingsUserDefaults final : public UserDefaults {
public:
    /// The application's own suite.
    static inline const QString standardSuiteName = u"local.glimpsehold.native"_qs;

    /// The settings in the file at `filePath`; the file and its folder are made
    /// by the first write.
    explicit SettingsUserDefaults(const QString &filePath);

    /// The suite's file, `suiteName` + ".json", in folder().
    [[nodiscard]] static std::shared_ptr<SettingsUserDefaults> suite(const QString &suiteName);
    [[nodiscard]] static std::shared_ptr<SettingsUserDefaults> standard();
    /// "local.glimpsehold.native" in the XDG config folder (~/.config).
    [[nodiscard]] static QString folder();

    [[nodiscard]] QString filePath() const;

    [[nodiscard]] QVariant object(const QString &key) const override;
    void remove(const QString &key) override;

protected:
    void store(const QString &key, const QVariant &value) override;

private:
    QSettings m_settings;
};

} // namespace glimpsehold
