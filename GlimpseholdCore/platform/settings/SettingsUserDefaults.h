#pragma once

#include "models/Duration.h"
#include "platform/time/Clock.h"
#include "platform/files/FileCalls.h"
#include "platform/settings/UserDefaults.h"

#include <memory>

namespace glimpsehold {

/// Settings of one suite in a JSON file of their own, in a form that keeps
/// every value's type (a bool reads back as a bool, a one-item list as a
/// list).
///
/// A change is kept in memory at once and written a moment later
/// (writeDelay), together with every change that follows it meanwhile, on a
/// thread of the file's own: the GUI thread never waits on the disk, a
/// group of settings or a dragged window is one write, and a value set to
/// what it already is writes nothing. What waits is written when the
/// application is about to quit (from then on every change is written at
/// once) and when the last object over the file goes. A crash loses at most
/// the changes of the last writeDelay.
///
/// Every write replaces the whole file in one step (AtomicFile), so a full
/// disk or a crash leaves the previous settings whole; a write that fails
/// is logged and kept in memory, and the next write carries it along. A
/// settings file that is a symbolic link stays one: the file it leads to is
/// written, atomically beside itself. Where that file's folder cannot be
/// written, changes stay in memory and takeReadNotice() says so once.
///
/// A damaged file keeps every member that can still be read; the file itself
/// is set aside beside the settings (as "<suite>.damaged-<UTC time>.json")
/// the moment it is read, before anything writes the settings again, and
/// takeReadNotice() says so once. Where it cannot be set aside, nothing
/// writes over it.
///
/// Objects over the same file share their values, as the stores of one
/// suite must. Changes made by another process are not merged: one
/// Glimpsehold runs per user. Changes are made on the GUI thread.
class SettingsUserDefaults final : public UserDefaults {
public:
    /// The application's own suite.
    static inline const QString standardSuiteName = u"local.glimpsehold.native"_qs;
    /// How long a change waits for others to join its write.
    static constexpr Duration writeDelay{1000};

    /// The settings in the file at `filePath`; the file and its folder are made
    /// by the first write, through `files`. `clock` dates a damaged file set
    /// aside and times the writes. Over a file already open in this process,
    /// the `files` and `clock` of the first object stay.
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

    /// Writes what waits now and returns once every write has ended.
    void flush();
    /// The same for the settings open at `filePath` in this process, if any
    /// (a test, before it reads the file as a restarted process would).
    static void flushOpenFile(const QString &filePath);

protected:
    void store(const QString &key, const QVariant &value) override;

private:
    class File;
    std::shared_ptr<File> m_file;
};

} // namespace glimpsehold
