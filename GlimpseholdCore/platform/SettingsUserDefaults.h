#pragma once

#include "platform/Clock.h"
#include "platform/FileCalls.h"
#include "platform/UserDefaults.h"

#include <memory>

namespace glimpsehold {

/// Settings of one suite in a JSON file of their own, in a form that keeps
/// every value's type (a bool reads back as a bool, a one-item list as a
/// list). Every write replaces the whole file in one step (AtomicFile), so a
/// full disk or a crash leaves the previous settings whole; a write that
/// fails is logged and kept in memory, and the next write carries it along.
/// A damaged file keeps every member that can still be read; the file itself
/// is set aside beside the settings (as "<suite>.damaged-<UTC time>.json")
/// the moment it is read, before anything writes the settings again, and
/// takeReadNotice() says so once. Where it cannot be set aside, nothing
/// writes over it.
///
/// Objects over the same file share their values, as the stores of one
/// suite must. Changes made by another process are not merged: one
/// Glimpsehold runs per user.
class SettingsUserDefaults final : public UserDefaults {
public:
    /// The application's own suite.
    static inline const QString standardSuiteName = u"local.glimpsehold.native"_qs;

    /// The settings in the file at `filePath`; the file and its folder are made
    /// by the first write, through `files`. `clock` dates a damaged file set aside.
    explicit SettingsUserDefaults(const QString &filePath, FileCalls &files = FileCalls::system(),
                                  Clock &clock = Clock::shared());
    ~SettingsUserDefaults() override;

    /// The suite's file, `suiteName` + ".json", in folder().
    [[nodiscard]] static std::shared_ptr<SettingsUserDefaults> suite(const QString &suiteName);
    [[nodiscard]] static std::shared_ptr<SettingsUserDefaults> standard();
    /// "local.glimpsehold.native" in the XDG config folder (~/.config).
    [[nodiscard]] static QString folder();

    [[nodiscard]] QString filePath() const;

    [[nodiscard]] QVariant object(const QString &key) const override;
    void remove(const QString &key) override;
    [[nodiscard]] std::optional<QString> takeReadNotice() override;

protected:
    void store(const QString &key, const QVariant &value) override;

private:
    class File;
    std::shared_ptr<File> m_file;
};

} // namespace glimpsehold
