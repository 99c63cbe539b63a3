#pragma once

#include "models/ScreenshotRecord.h"

#include <QObject>

#include <cstdint>
#include <memory>
#include <optional>

namespace glimpsehold {

/// An application process as the desktop shows it.
struct RunningApplication {
    qint32 pid = 0;
    std::uint64_t startTime = 0;            // with the pid, names this process for good
    std::optional<QString> localizedName;   // the .desktop Name, else WM_CLASS, else the process name
    std::optional<QString> bundleIdentifier; // the .desktop file id

    /// The record's source: named by its localized name, else its
    /// identifier, else "Unknown App".
    [[nodiscard]] SourceApp sourceApp() const;
    friend bool operator==(const RunningApplication &, const RunningApplication &) = default;
};

/// The desktop's applications: which one is in front, which one runs under a
/// process id, and when another one comes to the front.
class RunningApplications : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    /// The desktop's own (X11's), over Qt's display connection.
    [[nodiscard]] static std::shared_ptr<RunningApplications> system();

    /// The application of the active window, or none.
    [[nodiscard]] virtual std::optional<RunningApplication> frontmost() = 0;
    /// The application running as `pid`, or none when no such process lives.
    [[nodiscard]] virtual std::optional<RunningApplication> application(qint32 pid) = 0;
    /// Whether the process has ended since (a new process under the same id
    /// is another application).
    [[nodiscard]] virtual bool isTerminated(const RunningApplication &application) = 0;

signals:
    /// An application came to the front; delivered on the GUI thread.
    void activated(const glimpsehold::RunningApplication &application);
};

} // namespace glimpsehold
