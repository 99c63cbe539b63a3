/*
 * Adapts the library model to the intake interface, handing back the model's own task so that its
 * record or its exception reaches whoever awaits the capture.
 */
#pragma once

#include "services/capture/CaptureIntake.h"
#include "services/library/LibraryModel.h"

namespace glimpsehold {

/// Captures go into the library model's Inbox.
class LibraryCaptureIntake final : public CaptureIntake {
public:
    explicit LibraryCaptureIntake(LibraryModel &library) : m_library(library) {}

    [[nodiscard]] QCoro::Task<ScreenshotRecord> addCapture(QImage image, CaptureMode mode,
                                                           std::optional<SourceApp> sourceApp, QDateTime at) override
    {
        return m_library.addCapture(std::move(image), mode, std::move(sourceApp), std::move(at));
    }

private:
    // Not owned: the model must outlive this adapter.
    LibraryModel &m_library;
};

} // namespace glimpsehold
