#pragma once

#include "models/ScreenshotRecord.h"
#include "platform/desktop/RunningApplications.h"

#include <QObject>

#include <memory>
#include <optional>

namespace glimpsehold {

/// Which application a capture comes from. When the capture starts from this
/// app's own menu or window, this app is in front, so the tracker remembers
/// the last other application that came to the front and answers with that.
/// Lives on the GUI thread.
class SourceAppTracker : public QObject {
    Q_OBJECT
public:
    /// Watches the X11 desktop.
    explicit SourceAppTracker(QObject *parent = nullptr);
    /// Watches `applications`; `ownPID` is this process.
    SourceAppTracker(std::shared_ptr<RunningApplications> applications, qint32 ownPID, QObject *parent = nullptr);

    /// The front application when it is another one; else the last other
    /// application that was in front, unless it has quit since; else none.
    [[nodiscard]] std::optional<SourceApp> currentSourceApp() const;
    /// The application running as `pid`, or none when no such process lives.
    [[nodiscard]] std::optional<SourceApp> sourceApp(qint32 pid) const;

private:
    void applicationActivated(const RunningApplication &application);

    std::shared_ptr<RunningApplications> m_applications;
    qint32 m_ownPID;
    std::optional<RunningApplication> m_lastExternal;
};

} // namespace glimpsehold
