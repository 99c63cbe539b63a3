#pragma once

#include "models/ScreenshotRecord.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QImage>

#include <optional>

namespace glimpsehold {

/// Where a finished capture goes: the library's intake of a new Inbox record.
class CaptureIntake {
public:
    virtual ~CaptureIntake() = default;

    /// Stores the image and records it in the Inbox; throws what the library
    /// throws when it can't.
    [[nodiscard]] virtual QCoro::Task<ScreenshotRecord> addCapture(QImage image, CaptureMode mode,
                                                                   std::optional<SourceApp> sourceApp,
                                                                   QDateTime at) = 0;
};

} // namespace glimpsehold
